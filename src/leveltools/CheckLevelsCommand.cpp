// `decant check-levels`: arguments, the per-level checks on a pool of workers, the printed verdicts
// and summary, and the report files.
#include "leveltools/CheckLevelsCommand.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "leveltools/CommandArgs.h"
#include "leveltools/CurveFit.h"
#include "leveltools/LevelPlotSvg.h"
#include "leveltools/LevelReportCsv.h"
#include "puzzle/Difficulty.h"
#include "puzzle/DifficultyCurve.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelRules.h"
#include "puzzle/LevelSolver.h"
#include "puzzle/TubeRules.h"

namespace fs = std::filesystem;
using LevelCheck = LevelTools::LevelCheck;

namespace {

// Goes to stdout with exit code 0 when help is asked for, and along with the reason to BadArgs
// when the arguments are refused. The ranges and the level-2 threshold it quotes are coded
// separately in Check and Run, so a change there has to be repeated in this text.
const char* const kCheckUsage =
    "usage: decant check-levels DIR [--report OUT] [--no-generated-rules] [--jobs J]\n"
    "                           [--lookahead K] [--weight W]\n"
    "  Checks every level file NNNN.txt in DIR: exact compact layout, positions, no water over a free\n"
    "  slot, four units of every colour, spare tubes empty, not won at the start, solvable (optimal\n"
    "  pour count), the tutorial's first pour on level 0, and no gap in the numbering. Levels 0002 and\n"
    "  up must also have the generator's shape (colour ids 0..tube_count-1, every colour tube full,\n"
    "  3 to 12 colour tubes) unless --no-generated-rules is given.\n"
    "  Measures every solvable level's difficulty D = optimal pours + 10 x T (T: the dead-end notices\n"
    "  a model player meets) and, for levels 0002 and up, the difficulty curve's target (a level more\n"
    "  than 8% off it is warned about). The model player looks K pours ahead (default 2) and D weighs\n"
    "  its dead ends by W (default 10), so real play can refit both. Works on J threads (default:\n"
    "  every core).\n"
    "  Writes a CSV report (level,tube_count,empty,optimal_pours,dead_ends,difficulty,target,\n"
    "  on_target) and an SVG chart of difficulty and target against level number, levels_report.csv\n"
    "  and levels_plot.svg, into the folder OUT (made when missing), by default the data folder, and\n"
    "  prints where they went.\n"
    "  Exits 1 when any level fails.\n";

}  // namespace

// Needs `check.number` and `check.optimalPours` filled in first: the pours feed the score and the
// number picks the point on the curve. Without `generatedRules` the level gets its dead ends and
// score but no target, since only generated levels are held to the curve.
void CheckLevelsCommand::Measure(LevelCheck& check, const LevelSolver::Board& board, Difficulty& meter,
                                 bool generatedRules) {
    const Difficulty::Result d = meter.Measure(board, check.optimalPours);
    if (!d.ok) {
        // A failed measurement is a warning, not a problem, and leaves the difficulty fields
        // untouched. Run prints T and D only for a difficulty of 0 or more.
        check.warnings.push_back("difficulty not measured: " + d.error);
        return;
    }
    check.deadEnds = d.deadEnds;
    check.difficulty = d.score;
    if (!generatedRules) return;
    check.target = DifficultyCurve::Target(check.number);
    check.onTarget = DifficultyCurve::WithinTolerance(d.score, check.number);
    if (!check.onTarget) {
        char line[120];
        // The share is taken of the target and loses its sign: a score of 60.0 against a target of
        // 50.0 gives |60/50 - 1| x 100 = 20%, and so does a score of 40.0. The two printed numbers
        // show which side the level is on.
        std::snprintf(line, sizeof line, "difficulty %.1f is %.0f%% off the target %.1f", d.score,
                      std::abs(d.score / check.target - 1) * 100, check.target);
        check.warnings.emplace_back(line);
    }
}

// Runs from the cheapest test to the dearest: parse, layout, playability, board shape, then the
// solver. It returns early only where the later steps would have nothing sound to work on; other
// problems pile up, so one run lists as many as it can. A null `meter` skips the difficulty.
// `solver` and `meter` are the caller's and are used without a lock, so each thread has to bring
// its own.
LevelTools::LevelCheck CheckLevelsCommand::Check(const std::string& text, int number, bool generatedRules,
                                                 LevelSolver& solver, Difficulty* meter) {
    LevelCheck check;
    check.number = number;
    const std::string name = LevelFile::ConvertToStt(number, 4);
    const LevelParseResult parsed = LevelFile::Parse(text, name);
    if (!parsed) {
        check.problems.push_back(parsed.error);
        return check;
    }
    const LevelData& level = *parsed.level;
    check.tubeCount = level.tubeCount;
    check.empty = level.empty;

    // Writing the parsed level back and comparing bytes catches what the parser tolerates but the
    // writer would never produce. The scan stops at the first differing byte or at the end of the
    // shorter text: for "ab" against "ab" plus a newline it reports byte 2. A mismatch does not
    // end the check.
    const std::string canonical = LevelFile::Write(level);
    if (canonical != text) {
        size_t at = 0;
        while (at < canonical.size() && at < text.size() && canonical[at] == text[at]) ++at;
        check.problems.push_back("not in the compact layout (first difference at byte " + std::to_string(at) +
                                 ")");
    }

    // What the game itself refuses to play, in the game's own words.
    const std::vector<std::string> unplayable = LevelRules::Problems(level);
    // These join any layout complaint already noted, and the check ends here, so an unplayable
    // level is neither solved nor measured.
    if (!unplayable.empty()) {
        check.problems.insert(check.problems.end(), unplayable.begin(), unplayable.end());
        return check;
    }
    LevelSolver::Board board;
    std::string error;
    if (!LevelSolver::BoardFromLevel(level, board, &error)) {
        check.problems.push_back(error);
        return check;
    }
    const int tubes = static_cast<int>(board.size());
    if (number == 0 && tubes < 2) check.problems.push_back("the tutorial needs at least two tubes");

    // Units of water per colour id, gathered during the tube scan and read by the generator's
    // rules below. Free slots are negative and never enter it.
    std::map<int, int> counts;
    for (int t = 0; t < tubes; ++t) {
        bool water = false;
        // Slot 0 is the top of the tube, so once water has been seen, a free slot further down
        // means a gap beneath it. {-1, -1, 2, 2} passes, while {2, -1, 2, 2} is reported at k = 1;
        // the break keeps it to one report per tube.
        for (int k = 0; k < 4; ++k) {
            if (board[t][k] >= 0) {
                water = true;
                ++counts[board[t][k]];
            } else if (water) {
                check.problems.push_back("tube " + std::to_string(t) + ": water over a free slot");
                break;
            }
        }
        // Colour tubes come first on the board, so indexes from `tubeCount` on are the spare ones.
        if (t >= level.tubeCount && water)
            check.problems.push_back("spare tube " + std::to_string(t) + " holds water");
        if (TubeRules::IsComplete(board[t]))
            check.warnings.push_back("tube " + std::to_string(t) + " starts complete");
    }

    // The two colour loops together demand exactly the ids 0 to tubeCount - 1. With 3 colour tubes
    // and the colours 0, 1 and 3, the first reports id 3 as too high and the second reports id 2
    // as missing.
    if (generatedRules) {
        if (level.tubeCount < 3 || level.tubeCount > 12)
            check.problems.push_back("tube_count " + std::to_string(level.tubeCount) + " is outside 3..12");
        for (const auto& [color, count] : counts)
            if (color >= level.tubeCount)
                check.problems.push_back("colour id " + std::to_string(color) + " is not below tube_count");
        for (int c = 0; c < level.tubeCount; ++c)
            if (!counts.count(c)) check.problems.push_back("colour id " + std::to_string(c) + " is missing");
        // The smaller of the two counts bounds the loop, so a board shorter than `tubeCount` is
        // not read past its end.
        for (int t = 0; t < std::min(level.tubeCount, tubes); ++t)
            if (std::any_of(board[t].begin(), board[t].end(), [](int c) { return c < 0; }))
                check.problems.push_back("colour tube " + std::to_string(t) + " is not full");
    }

    // A board that is won already has no pours to count, so it is neither solved nor measured.
    if (LevelSolver::IsWon(board)) {
        check.problems.push_back("already won at the start");
        return check;
    }
    // Reached even when shape problems were noted above, so a misshapen level still gets its pour
    // count and difficulty in the report.
    const LevelSolver::Result r = solver.Solve(board);
    check.states = r.states;
    if (r.solved()) {
        check.optimalPours = static_cast<int>(r.moves.size());
        if (meter) Measure(check, board, *meter, generatedRules);
    } else if (r.outcome == LevelSolver::Outcome::Unsolvable) {
        // Kept apart from the branch below: this is the solver's verdict on the level, while the
        // other passes on the solver's own error and says nothing about whether the level can be
        // won.
        check.problems.push_back("unsolvable");
    } else {
        check.problems.push_back("solver: " + r.error);
    }

    if (number == 0 && tubes >= 2 && check.optimalPours >= 0) {
        // The tutorial lets only tube 0 be lifted and shows the pour into tube 1.
        LevelSolver::Board after = board;
        // Apply works in place, hence the copy, and a result of 0 means nothing was poured. The
        // win test comes before the second search, so a level won by this very pour needs none.
        if (LevelSolver::Apply(after, LevelSolver::Move{0, 1}) == 0) {
            check.problems.push_back("tutorial: tube 0 cannot pour into tube 1");
        } else if (!LevelSolver::IsWon(after) && !solver.Solve(after).solved()) {
            check.problems.push_back("tutorial: the level cannot be won after the first pour 0->1");
        }
    }
    return check;
}

// Goes through four stages: read the arguments, list the folder, check the levels in parallel,
// then print and write everything from one thread. Nothing on disk is touched until the whole
// command line has been accepted.
int CheckLevelsCommand::Run(const std::vector<std::string>& args, const std::string& dataDir) {
    std::string dir, outDir = dataDir;
    bool generatedRules = true;
    int jobs = 0;
    Difficulty::Options measure;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (CommandArgs::IsHelp(a)) {
            std::fputs(kCheckUsage, stdout);
            return 0;
        }
        if (a == "--report") {
            if (i + 1 >= args.size())
                return CommandArgs::BadArgs("check-levels: --report needs a folder", kCheckUsage);
            outDir = args[++i];
        } else if (a == "--lookahead") {
            // The number is parsed straight into the options and its range is tested afterwards,
            // which is fine because a refusal ends the command. The index moves past the value
            // only once it is accepted.
            if (i + 1 >= args.size() || !CommandArgs::ParseNumber(args[i + 1], measure.lookahead) ||
                measure.lookahead < 1 || measure.lookahead > 4)
                return CommandArgs::BadArgs("check-levels: --lookahead wants 1 to 4 pours", kCheckUsage);
            ++i;
        } else if (a == "--weight") {
            // The range is written as a negated "inside" test so that a NaN, for which every
            // comparison is false, is refused too.
            if (i + 1 >= args.size() || !CommandArgs::ParseNumber(args[i + 1], measure.deadEndWeight) ||
                !(measure.deadEndWeight >= 0 && measure.deadEndWeight <= 1000))
                return CommandArgs::BadArgs("check-levels: --weight wants a number from 0 to 1000",
                                            kCheckUsage);
            ++i;
        } else if (a == "--jobs") {
            if (i + 1 >= args.size() || !CommandArgs::ParseNumber(args[i + 1], jobs) || jobs < 1 ||
                jobs > 1024)
                return CommandArgs::BadArgs("check-levels: --jobs wants a number of threads (1 to 1024)",
                                            kCheckUsage);
            ++i;
        } else if (a == "--no-generated-rules") {
            generatedRules = false;
        } else if (!a.empty() && a[0] == '-') {
            // Tested after the known options and before the folder, so a mistyped option is not
            // taken for a folder name. A folder whose name starts with a dash can still be given
            // as ./-name.
            return CommandArgs::BadArgs("check-levels: unknown option " + a, kCheckUsage);
        } else if (dir.empty()) {
            dir = a;
        } else {
            return CommandArgs::BadArgs("check-levels: give one folder", kCheckUsage);
        }
    }
    if (dir.empty()) return CommandArgs::BadArgs("check-levels: give the folder of level files", kCheckUsage);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "check-levels: %s is not a folder\n", dir.c_str());
        return 1;
    }

    std::vector<std::pair<int, fs::path>> files;
    std::vector<std::string> misnamed;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
        int number = 0;
        if (CommandArgs::LevelNumberOf(entry.path(), number))
            files.emplace_back(number, entry.path());
        else
            misnamed.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified. Sorting by number makes the output repeatable and puts
    // neighbouring levels side by side for the numbering test.
    std::sort(files.begin(), files.end());
    std::sort(misnamed.begin(), misnamed.end());

    // Each level is checked on its own, so the workers share nothing but the list of results.
    std::vector<LevelCheck> checks(files.size());
    // `next++` hands each index to exactly one worker, and `checks` already has its full size, so
    // every worker writes to its own elements and no lock is needed.
    std::atomic<size_t> next{0};
    auto work = [&] {
        // One solver and one meter per worker, reused for all the levels it takes.
        LevelSolver solver;
        Difficulty meter(measure);
        std::error_code fileError;
        for (size_t k = next++; k < files.size(); k = next++) {
            const auto& [number, file] = files[k];
            const std::string name = LevelFile::ConvertToStt(number, 4);
            LevelCheck& c = checks[k];
            // Set here for a file refused by size, which never reaches Check; otherwise Check's
            // result replaces the whole record, number included.
            c.number = number;
            // Far too large a file is refused before it is read.
            const std::string tooLarge =
                LevelFile::TooLarge(static_cast<size_t>(fs::file_size(file, fileError)), name);
            if (!tooLarge.empty()) {
                c.problems.push_back(tooLarge);
            } else {
                std::ifstream in(file, std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                // Levels 0 and 1 are exempt from the generator's shape and the curve whatever the
                // option says.
                c = Check(text.str(), number, generatedRules && number >= 2, solver, &meter);
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, so at least one job is assumed.
    if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works as well: 8 jobs on 3 files start 2
    // threads. With no files none start, and the call below returns at once.
    for (int w = 1; w < std::min<int>(jobs, static_cast<int>(files.size())); ++w) pool.emplace_back(work);
    work();
    // The results may be read only after every worker has been joined.
    for (auto& t : pool) t.join();

    int failed = 0, warned = 0;
    for (const LevelCheck& c : checks) {
        const std::string name = LevelFile::ConvertToStt(c.number, 4);
        if (c.ok()) {
            std::printf("%s ok    %2d+%d tubes  %2d pours  %7zu states", name.c_str(), c.tubeCount, c.empty,
                        c.optimalPours, c.states);
            if (c.difficulty >= 0) std::printf("  T %5.2f  D %6.1f", c.deadEnds, c.difficulty);
            if (c.target >= 0) std::printf("  target %6.1f", c.target);
        } else {
            ++failed;
            std::printf("%s FAIL  %s", name.c_str(), CommandArgs::Join(c.problems).c_str());
        }
        if (!c.warnings.empty()) {
            ++warned;
            std::printf("  (warning: %s)", CommandArgs::Join(c.warnings).c_str());
        }
        std::printf("\n");
    }
    for (const auto& m : misnamed) {
        ++failed;
        std::printf("%s FAIL  not a level name (levels are named like 0042.txt)\n", m.c_str());
    }
    // The library is read in order and ends at the first missing number.
    for (size_t i = 1; i < files.size(); ++i) {
        if (files[i].first != files[i - 1].first + 1) {
            ++failed;
            std::printf("numbering: %s is missing, so levels from %s on are never loaded\n",
                        LevelFile::ConvertToStt(files[i - 1].first + 1, 4).c_str(),
                        LevelFile::ConvertToStt(files[i].first, 4).c_str());
        }
    }
    // A folder holding only misnamed files goes on to the summary and fails there; this one ends
    // before any report is written.
    if (files.empty() && misnamed.empty()) {
        std::fprintf(stderr, "check-levels: no level files in %s\n", dir.c_str());
        return 1;
    }

    // Counted afresh rather than as the size less `failed`, because `failed` also includes
    // misnamed files and numbering gaps, which have no entry in `checks`.
    const int ok = static_cast<int>(checks.size()) -
                   static_cast<int>(std::count_if(checks.begin(), checks.end(),
                                                  [](const LevelCheck& c) { return !c.ok(); }));
    std::printf("checked %zu levels: %d ok, %d failed", checks.size(), ok, failed);
    if (warned) std::printf(", %d with warnings", warned);
    const CurveFit fit = CurveFit::Of(checks);
    if (fit.solved)
        std::printf("; optimal pours %d..%d, mean %.1f", fit.minPours, fit.maxPours, fit.meanPours);
    std::printf("\n");
    if (fit.targeted) std::printf("difficulty: %s\n", fit.Describe().c_str());

    bool wrote = true;
    // An empty folder name stands for the current directory. An error lands in `ec` instead of
    // being thrown, and the result of the writes below decides the exit code.
    fs::create_directories(outDir.empty() ? "." : outDir, ec);
    const std::string reportPath =
        (fs::path(outDir.empty() ? "." : outDir) / LevelTools::kReportFile).string();
    const std::string plotPath = (fs::path(outDir.empty() ? "." : outDir) / LevelTools::kPlotFile).string();
    if (CommandArgs::WriteWhole(reportPath, LevelReportCsv::Write(checks))) {
        std::printf("report: %s\n", reportPath.c_str());
    } else {
        std::fprintf(stderr, "check-levels: cannot write %s\n", reportPath.c_str());
        wrote = false;
    }
    // Tried even when the CSV could not be written, so one failure does not cost the other file.
    if (CommandArgs::WriteWhole(plotPath, LevelPlotSvg::Write(checks))) {
        std::printf("plot: %s\n", plotPath.c_str());
    } else {
        std::fprintf(stderr, "check-levels: cannot write %s\n", plotPath.c_str());
        wrote = false;
    }
    // Warnings leave the exit code at 0; a failed level, a misnamed file, a numbering gap or an
    // unwritten report makes it 1.
    return failed == 0 && wrote ? 0 : 1;
}
