// The level tools behind `decant generate`, `decant solve` and `decant check-levels`: argument
// parsing, progress output, the per-level checks, and the CSV and SVG reports of check-levels.
#include "tools/LevelCommands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "core/Extension.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelRules.h"
#include "puzzle/LevelSolver.h"
#include "puzzle/TubeRules.h"
#include "tools/LevelGenerator.h"

namespace fs = std::filesystem;

namespace {

const char* const kGenerateUsage =
    "usage: decant generate [--out DIR] [--seed S] [--from N --to M]\n"
    "  Writes random levels N..M (default 2..2020) as NNNN.txt into DIR (default: the data folder's\n"
    "  Levels folder), replacing files of the same names. Every level is checked by the solver and\n"
    "  drawn again when it cannot be won. Without --seed a random seed is used and printed.\n";

const char* const kSolveUsage =
    "usage: decant solve FILE\n"
    "  Prints an optimal solution of the level in FILE, one pour per line as from->to (the level's own\n"
    "  tube numbers), then the number of pours; prints \"unsolvable\" and exits 1 when it cannot be won.\n";

const char* const kCheckUsage =
    "usage: decant check-levels DIR [--report OUT] [--no-generated-rules]\n"
    "  Checks every level file NNNN.txt in DIR: exact compact layout, positions, no water over a free\n"
    "  slot, four units of every colour, spare tubes empty, not won at the start, solvable (optimal\n"
    "  pour count), the tutorial's first pour on level 0, and no gap in the numbering. Levels 0002 and\n"
    "  up must also have the generator's shape (colour ids 0..tube_count-1, every colour tube full,\n"
    "  3 to 12 colour tubes) unless --no-generated-rules is given.\n"
    "  Writes a CSV report (level,tube_count,empty,optimal_pours) and an SVG chart of optimal pours\n"
    "  against level number, levels_report.csv and levels_plot.svg, into the folder OUT (made when\n"
    "  missing), by default the data folder, and prints where they went.\n"
    "  Exits 1 when any level fails.\n";

bool IsHelp(const std::string& a) {
    return a == "--help" || a == "-h";
}

int BadArgs(const std::string& message, const char* usage) {
    std::fprintf(stderr, "%s\n%s", message.c_str(), usage);
    return 2;
}

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && !text.empty();
}

// A level file's number, when its name is one the game would load ("0042.txt", "10000.txt").
bool LevelNumberOf(const fs::path& file, int& number) {
    if (file.extension() != ".txt") return false;
    const std::string stem = file.stem().string();
    return ParseNumber(stem, number) && Extension::ConvertToStt(number, 4) == stem;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

bool WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int LevelCommands::RunGenerate(const std::vector<std::string>& args, const std::string& dataDir) {
    std::string out = dataDir + "/Levels";
    uint64_t seed = 0;
    bool seeded = false;
    LevelGenerator::Options options;
    bool hasFrom = false, hasTo = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelp(a)) {
            std::fputs(kGenerateUsage, stdout);
            return 0;
        }
        const bool takesValue = a == "--out" || a == "--seed" || a == "--from" || a == "--to";
        if (!takesValue) return BadArgs("generate: unknown argument " + a, kGenerateUsage);
        if (i + 1 >= args.size()) return BadArgs("generate: " + a + " needs a value", kGenerateUsage);
        const std::string& v = args[++i];
        if (a == "--out") {
            out = v;
        } else if (a == "--seed") {
            if (!ParseNumber(v, seed))
                return BadArgs("generate: --seed wants a whole number, not " + v, kGenerateUsage);
            seeded = true;
        } else {
            int n = 0;
            if (!ParseNumber(v, n) || n < 0)
                return BadArgs("generate: " + a + " wants a level number (0 or more), not " + v,
                               kGenerateUsage);
            (a == "--from" ? options.firstLevel : options.lastLevel) = n;
            (a == "--from" ? hasFrom : hasTo) = true;
        }
    }
    if (hasFrom != hasTo) return BadArgs("generate: give --from and --to together", kGenerateUsage);
    if (options.firstLevel > options.lastLevel)
        return BadArgs("generate: --from must not be above --to", kGenerateUsage);
    if (!seeded) seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();

    // The generator runs as the component of its own scene, one level a frame, on the fixed clock with
    // no frame pacing.
    World& world = World::Get();
    world.Reset();
    Time::fixedClock = true;
    LevelGenerator* component = nullptr;
    SceneManager::Register(kGeneratorScene, "generator", [&] {
        component = GameObject::Create("LevelGenerator")->AddComponent<LevelGenerator>(options);
        component->Begin(out, seed);
    });
    SceneManager::LoadScene(kGeneratorScene);
    if (!component) {
        std::fprintf(stderr, "generate: the generator scene did not come up\n");
        return 1;
    }
    LevelGenerator& generator = *component;
    const int total = generator.levelsTotal();
    // Info lines would break the progress bar; the redrawn levels are listed afterwards instead.
    Log::SetQuiet(true);
    int shown = -1;
    auto bar = [&](int done) {
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(static_cast<long long>(done) * kWidth / std::max(total, 1));
        std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, ' ').c_str(), done, total);
        std::fflush(stderr);
    };
    bar(0);
    while (generator.running()) {
        world.Step();
        const int done = generator.levelsWritten();
        if (done * 100 / total != shown || done == total) {
            shown = done * 100 / total;
            bar(done);
        }
    }
    std::fputc('\n', stderr);
    Log::SetQuiet(false);
    const bool finished = generator.finished();
    const int written = generator.levelsWritten(), next = generator.nextLevel();
    const std::string error = generator.error();
    const std::vector<int> redrawnLevels = generator.redrawnLevels();
    world.Reset();  // the generator's scene ends with the run

    if (!finished) {
        const std::string why = error.empty() ? "the colour count check failed (\"loi level\")" : error;
        std::fprintf(stderr, "generate: stopped at level %s after %d files: %s\n",
                     Extension::ConvertToStt(next, 4).c_str(), written, why.c_str());
        return 1;
    }
    const auto& redrawn = redrawnLevels;
    if (!redrawn.empty()) {
        std::set<int> unique(redrawn.begin(), redrawn.end());
        std::string list;
        for (int n : unique) list += (list.empty() ? "" : ", ") + Extension::ConvertToStt(n, 4);
        std::printf("drawn again as unsolvable: %s (%zu draws)\n", list.c_str(), redrawn.size());
    }
    std::printf("wrote %d level files (%s..%s) to %s, seed %llu\n", written,
                Extension::ConvertToStt(options.firstLevel, 4).c_str(),
                Extension::ConvertToStt(options.lastLevel, 4).c_str(), out.c_str(),
                static_cast<unsigned long long>(seed));
    return 0;
}

int LevelCommands::RunSolve(const std::vector<std::string>& args) {
    if (args.size() == 1 && IsHelp(args[0])) {
        std::fputs(kSolveUsage, stdout);
        return 0;
    }
    if (args.size() != 1) return BadArgs("solve: give exactly one level file", kSolveUsage);
    const LevelParseResult parsed = LevelFile::ReadFile(args[0]);
    if (!parsed) {
        std::fprintf(stderr, "solve: %s\n", parsed.error.c_str());
        return 1;
    }
    LevelSolver::Board board;
    std::string error;
    if (!LevelSolver::BoardFromLevel(*parsed.level, board, &error)) {
        std::fprintf(stderr, "solve: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    LevelSolver solver;
    const LevelSolver::Result r = solver.Solve(board);
    switch (r.outcome) {
        case LevelSolver::Outcome::Solved:
            for (const auto& m : r.moves) std::printf("%d->%d\n", m.from, m.to);
            std::printf("%zu pours\n", r.moves.size());
            return 0;
        case LevelSolver::Outcome::Unsolvable:
            std::printf("unsolvable\n");
            return 1;
        default:
            std::fprintf(stderr, "solve: %s: %s\n", args[0].c_str(), r.error.c_str());
            return 1;
    }
}

LevelCommands::LevelCheck LevelCommands::CheckLevel(const std::string& text, int number, bool generatedRules,
                                                    LevelSolver& solver) {
    LevelCheck check;
    check.number = number;
    const std::string name = Extension::ConvertToStt(number, 4);
    const LevelParseResult parsed = LevelFile::Parse(text, name);
    if (!parsed) {
        check.problems.push_back(parsed.error);
        return check;
    }
    const LevelData& level = *parsed.level;
    check.tubeCount = level.tubeCount;
    check.empty = level.empty;

    const std::string canonical = LevelFile::Write(level);
    if (canonical != text) {
        size_t at = 0;
        while (at < canonical.size() && at < text.size() && canonical[at] == text[at]) ++at;
        check.problems.push_back("not in the compact layout (first difference at byte " + std::to_string(at) +
                                 ")");
    }

    // What the game itself refuses to play, in the game's own words.
    const std::vector<std::string> unplayable = LevelRules::Problems(level);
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

    std::map<int, int> counts;
    for (int t = 0; t < tubes; ++t) {
        bool water = false;
        for (int k = 0; k < 4; ++k) {
            if (board[t][k] >= 0) {
                water = true;
                ++counts[board[t][k]];
            } else if (water) {
                check.problems.push_back("tube " + std::to_string(t) + ": water over a free slot");
                break;
            }
        }
        if (t >= level.tubeCount && water)
            check.problems.push_back("spare tube " + std::to_string(t) + " holds water");
        if (TubeRules::IsComplete(board[t]))
            check.warnings.push_back("tube " + std::to_string(t) + " starts complete");
    }

    if (generatedRules) {
        if (level.tubeCount < 3 || level.tubeCount > 12)
            check.problems.push_back("tube_count " + std::to_string(level.tubeCount) + " is outside 3..12");
        for (const auto& [color, count] : counts)
            if (color >= level.tubeCount)
                check.problems.push_back("colour id " + std::to_string(color) + " is not below tube_count");
        for (int c = 0; c < level.tubeCount; ++c)
            if (!counts.count(c)) check.problems.push_back("colour id " + std::to_string(c) + " is missing");
        for (int t = 0; t < std::min(level.tubeCount, tubes); ++t)
            if (std::any_of(board[t].begin(), board[t].end(), [](int c) { return c < 0; }))
                check.problems.push_back("colour tube " + std::to_string(t) + " is not full");
    }

    if (LevelSolver::IsWon(board)) {
        check.problems.push_back("already won at the start");
        return check;
    }
    const LevelSolver::Result r = solver.Solve(board);
    check.states = r.states;
    if (r.solved()) {
        check.optimalPours = static_cast<int>(r.moves.size());
    } else if (r.outcome == LevelSolver::Outcome::Unsolvable) {
        check.problems.push_back("unsolvable");
    } else {
        check.problems.push_back("solver: " + r.error);
    }

    if (number == 0 && tubes >= 2 && check.optimalPours >= 0) {
        // The tutorial lets only tube 0 be lifted and shows the pour into tube 1.
        LevelSolver::Board after = board;
        if (LevelSolver::Apply(after, LevelSolver::Move{0, 1}) == 0) {
            check.problems.push_back("tutorial: tube 0 cannot pour into tube 1");
        } else if (!LevelSolver::IsWon(after) && !solver.Solve(after).solved()) {
            check.problems.push_back("tutorial: the level cannot be won after the first pour 0->1");
        }
    }
    return check;
}

std::string LevelCommands::PlotSvg(const std::vector<LevelCheck>& levels) {
    constexpr double kW = 960, kH = 540, kLeft = 70, kRight = 24, kTop = 48, kBottom = 64;
    int minLevel = 0, maxLevel = 1, maxPours = 10;
    bool any = false;
    for (const auto& l : levels) {
        if (l.optimalPours < 0) continue;
        if (!any) minLevel = maxLevel = l.number;
        any = true;
        minLevel = std::min(minLevel, l.number);
        maxLevel = std::max(maxLevel, l.number);
        maxPours = std::max(maxPours, l.optimalPours);
    }
    if (maxLevel <= minLevel) maxLevel = minLevel + 1;
    const int yTop = (maxPours + 9) / 10 * 10;
    const double plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
    auto px = [&](double level) { return kLeft + (level - minLevel) / (maxLevel - minLevel) * plotW; };
    auto py = [&](double pours) { return kTop + plotH - pours / yTop * plotH; };

    std::ostringstream svg;
    svg.setf(std::ios::fixed);
    svg.precision(1);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kW << "\" height=\"" << kH
        << "\" viewBox=\"0 0 " << kW << ' ' << kH << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        << "<text x=\"" << kW / 2 << "\" y=\"28\" text-anchor=\"middle\" font-size=\"17\" fill=\"#222\">"
        << "Optimal pours per level</text>\n";
    // Grid and tick labels.
    const int yStep = yTop <= 20 ? 2 : yTop <= 60 ? 10 : 20;
    for (int v = 0; v <= yTop; v += yStep) {
        svg << "<line x1=\"" << kLeft << "\" y1=\"" << py(v) << "\" x2=\"" << kW - kRight << "\" y2=\""
            << py(v) << "\" stroke=\"#e4e4e4\"/>\n"
            << "<text x=\"" << kLeft - 8 << "\" y=\"" << py(v) + 4 << "\" text-anchor=\"end\" fill=\"#444\">"
            << v << "</text>\n";
    }
    const int span = maxLevel - minLevel;
    const int xStep = span <= 20 ? 2 : span <= 100 ? 10 : span <= 500 ? 50 : span <= 1000 ? 100 : 250;
    for (int v = (minLevel + xStep - 1) / xStep * xStep; v <= maxLevel; v += xStep) {
        svg << "<line x1=\"" << px(v) << "\" y1=\"" << kTop + plotH << "\" x2=\"" << px(v) << "\" y2=\""
            << kTop + plotH + 5 << "\" stroke=\"#444\"/>\n"
            << "<text x=\"" << px(v) << "\" y=\"" << kTop + plotH + 20
            << "\" text-anchor=\"middle\" fill=\"#444\">" << v << "</text>\n";
    }
    svg << "<line x1=\"" << kLeft << "\" y1=\"" << kTop + plotH << "\" x2=\"" << kW - kRight << "\" y2=\""
        << kTop + plotH << "\" stroke=\"#444\"/>\n"
        << "<line x1=\"" << kLeft << "\" y1=\"" << kTop << "\" x2=\"" << kLeft << "\" y2=\"" << kTop + plotH
        << "\" stroke=\"#444\"/>\n"
        << "<text x=\"" << kLeft + plotW / 2 << "\" y=\"" << kH - 16
        << "\" text-anchor=\"middle\" fill=\"#222\">level number</text>\n"
        << "<text transform=\"translate(20 " << kTop + plotH / 2
        << ") rotate(-90)\" text-anchor=\"middle\" fill=\"#222\">optimal pours</text>\n";
    // One dot per level, and a running mean over 25 levels to show the curve.
    svg << "<g fill=\"#2f7fd1\" fill-opacity=\"0.55\">\n";
    std::vector<std::pair<int, int>> points;
    for (const auto& l : levels)
        if (l.optimalPours >= 0) {
            points.emplace_back(l.number, l.optimalPours);
            svg << "<circle cx=\"" << px(l.number) << "\" cy=\"" << py(l.optimalPours) << "\" r=\"1.8\"/>\n";
        }
    svg << "</g>\n";
    std::sort(points.begin(), points.end());
    if (points.size() >= 2) {
        svg << "<polyline fill=\"none\" stroke=\"#d1452f\" stroke-width=\"2\" points=\"";
        constexpr int kHalf = 12;
        for (size_t i = 0; i < points.size(); ++i) {
            const size_t a = i >= kHalf ? i - kHalf : 0;
            const size_t b = std::min(points.size() - 1, i + kHalf);
            double sum = 0;
            for (size_t k = a; k <= b; ++k) sum += points[k].second;
            svg << px(points[i].first) << ',' << py(sum / (b - a + 1)) << ' ';
        }
        svg << "\"/>\n"
            << "<text x=\"" << kW - kRight << "\" y=\"" << kTop - 8
            << "\" text-anchor=\"end\" fill=\"#d1452f\">mean of 25 levels</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

int LevelCommands::RunCheckLevels(const std::vector<std::string>& args, const std::string& dataDir) {
    std::string dir, outDir = dataDir;
    bool generatedRules = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelp(a)) {
            std::fputs(kCheckUsage, stdout);
            return 0;
        }
        if (a == "--report") {
            if (i + 1 >= args.size()) return BadArgs("check-levels: --report needs a folder", kCheckUsage);
            outDir = args[++i];
        } else if (a == "--no-generated-rules") {
            generatedRules = false;
        } else if (!a.empty() && a[0] == '-') {
            return BadArgs("check-levels: unknown option " + a, kCheckUsage);
        } else if (dir.empty()) {
            dir = a;
        } else {
            return BadArgs("check-levels: give one folder", kCheckUsage);
        }
    }
    if (dir.empty()) return BadArgs("check-levels: give the folder of level files", kCheckUsage);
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
        if (LevelNumberOf(entry.path(), number))
            files.emplace_back(number, entry.path());
        else
            misnamed.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    std::sort(misnamed.begin(), misnamed.end());

    LevelSolver solver;
    std::vector<LevelCheck> checks;
    int failed = 0, warned = 0;
    for (const auto& [number, file] : files) {
        const std::string name = Extension::ConvertToStt(number, 4);
        LevelCheck c;
        c.number = number;
        // Far too large a file is refused before it is read.
        const std::string tooLarge = LevelFile::TooLarge(static_cast<size_t>(fs::file_size(file, ec)), name);
        if (!tooLarge.empty()) {
            c.problems.push_back(tooLarge);
        } else {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            c = CheckLevel(text.str(), number, generatedRules && number >= 2, solver);
        }
        if (c.ok()) {
            std::printf("%s ok    %2d+%d tubes  %2d pours  %7zu states", name.c_str(), c.tubeCount, c.empty,
                        c.optimalPours, c.states);
        } else {
            ++failed;
            std::printf("%s FAIL  %s", name.c_str(), Join(c.problems).c_str());
        }
        if (!c.warnings.empty()) {
            ++warned;
            std::printf("  (warning: %s)", Join(c.warnings).c_str());
        }
        std::printf("\n");
        checks.push_back(std::move(c));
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
                        Extension::ConvertToStt(files[i - 1].first + 1, 4).c_str(),
                        Extension::ConvertToStt(files[i].first, 4).c_str());
        }
    }
    if (files.empty() && misnamed.empty()) {
        std::fprintf(stderr, "check-levels: no level files in %s\n", dir.c_str());
        return 1;
    }

    std::ostringstream csv;
    csv << "level,tube_count,empty,optimal_pours\n";
    int minPours = -1, maxPours = -1;
    double sum = 0;
    int solved = 0;
    for (const auto& c : checks) {
        csv << c.number << ',' << c.tubeCount << ',' << c.empty << ',';
        if (c.optimalPours >= 0) {
            csv << c.optimalPours;
            minPours = minPours < 0 ? c.optimalPours : std::min(minPours, c.optimalPours);
            maxPours = std::max(maxPours, c.optimalPours);
            sum += c.optimalPours;
            ++solved;
        }
        csv << '\n';
    }
    const int ok = static_cast<int>(checks.size()) -
                   static_cast<int>(std::count_if(checks.begin(), checks.end(),
                                                  [](const LevelCheck& c) { return !c.ok(); }));
    std::printf("checked %zu levels: %d ok, %d failed", checks.size(), ok, failed);
    if (warned) std::printf(", %d with warnings", warned);
    if (solved) std::printf("; optimal pours %d..%d, mean %.1f", minPours, maxPours, sum / solved);
    std::printf("\n");

    bool wrote = true;
    fs::create_directories(outDir.empty() ? "." : outDir, ec);
    const std::string reportPath = (fs::path(outDir.empty() ? "." : outDir) / kReportFile).string();
    const std::string plotPath = (fs::path(outDir.empty() ? "." : outDir) / kPlotFile).string();
    if (WriteWhole(reportPath, csv.str())) {
        std::printf("report: %s\n", reportPath.c_str());
    } else {
        std::fprintf(stderr, "check-levels: cannot write %s\n", reportPath.c_str());
        wrote = false;
    }
    if (WriteWhole(plotPath, PlotSvg(checks))) {
        std::printf("plot: %s\n", plotPath.c_str());
    } else {
        std::fprintf(stderr, "check-levels: cannot write %s\n", plotPath.c_str());
        wrote = false;
    }
    return failed == 0 && wrote ? 0 : 1;
}
