// The level commands: check-levels over the shipped library (no unsolvable or malformed level ships),
// the checker's verdicts on broken levels, and the exit codes of generate, solve and check-levels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "harness/TestFiles.h"
#include "leveltools/CurveFit.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelSolver.h"
#include "tools/LevelCommands.h"

namespace fs = std::filesystem;

namespace {

// A non-empty DECANT_ASSETS wins over the default assets folder. A variable that is set but empty
// counts as unset, so it can't turn the folder into an empty path.
fs::path AssetsFolder() {
    const char* env = std::getenv("DECANT_ASSETS");
    return env && *env ? fs::path(env) : testfiles::Assets();
}

// All the tests here share one prefix, so `name` is what keeps their folders apart. Each test
// removes its folders in its last steps, so one that stops early at an ASSERT leaves them behind.
fs::path TempFolder(const std::string& name) {
    return testfiles::FreshFolder("decant_cmd_", name);
}

std::string ReadAll(const fs::path& p) {
    return testfiles::ReadAll(p);
}

// Binary mode keeps the bytes as given, with no newline translation. The temporary stream closes
// at the end of the statement, so the file is complete before the next line runs a command on it.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Builds a level's file text from tubes[x][y], where slot 0 is the top and slot 3 the bottom: {N,
// 0, 0, 0} is three units with a free slot above them. A negative entry adds no ball. The list may
// be shorter than the tube total, and tubes left out are simply empty, so Level(3, 2, ...) with
// three rows has two empty spares.
std::string Level(int tubeCount, int empty, const std::vector<std::array<int, 4>>& tubes) {
    LevelData level{tubeCount, empty, {}};
    for (int x = 0; x < static_cast<int>(tubes.size()); ++x)
        for (int y = 0; y < 4; ++y)
            if (tubes[x][y] >= 0) level.ballDatas.push_back(BallData{tubes[x][y], {x, y}});
    return LevelFile::Write(level);
}

// Marks a free slot. Level() would skip any negative number, but the solver boards written out
// below use the same mark, so it has to stay the value the solver takes for empty.
constexpr int N = -1;

}  // namespace

// Runs the command once over the packaged levels, then reads the result three ways: the exit code
// with the printed summary, the CSV row by row, and the plot. The bands are worked out again from
// the CSV, so the rise in difficulty is checked apart from the command's own verdict.
TEST(CheckLevels, TheShippedLibraryPasses) {
    const fs::path levels = AssetsFolder() / "Levels";
    ASSERT_TRUE(fs::is_directory(levels)) << levels;
    for (int n : {0, 1, 2, 1000, 2020}) EXPECT_TRUE(fs::exists(levels / LevelFile::FileName(n))) << n;
    const fs::path out = TempFolder("library");
    testing::internal::CaptureStdout();
    // The data folder is passed as well, but --report decides where the files go, which is why the
    // paths expected below lie under "reports".
    const int rc = LevelCommands::RunCheckLevels({levels.string(), "--report", (out / "reports").string()},
                                                 (out / "data").string());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0) << printed.substr(0, 4000);
    EXPECT_NE(printed.find("checked 2021 levels: 2021 ok, 0 failed"), std::string::npos);
    EXPECT_NE(printed.find("report: " + (out / "reports" / "levels_report.csv").string()), std::string::npos);
    EXPECT_NE(printed.find("plot: " + (out / "reports" / "levels_plot.svg").string()), std::string::npos);

    const std::string csv = ReadAll(out / "reports" / "levels_report.csv");
    // rfind with position 0 can match only at the start, so this is a "starts with" test. The
    // first two rows end in two empty cells because levels 0 and 1 have no target: level 0 has 3
    // tubes, no spare, 2 pours and difficulty 2.00.
    EXPECT_EQ(csv.rfind("level,tube_count,empty,optimal_pours,dead_ends,difficulty,target,on_target\n"
                        "0,3,0,2,0.000,2.00,,\n1,2,1,3,0.000,3.00,,\n",
                        0),
              0u)
        << csv.substr(0, 160);
    // One header line and 2021 level rows, each ended by a newline.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2022);
    // Every level from 0002 on is on its target, and the difficulty rises from each band of 200 levels
    // to the next (by the band's median).
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    std::map<int, std::vector<double>> bands;
    int onTarget = 0;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
        // getline yields no cell after a trailing comma, so a row ending in ",," splits into seven
        // cells. Padding to eight keeps f[7] readable.
        f.resize(8);
        const int level = std::stoi(f[0]);
        ASSERT_FALSE(f[5].empty()) << "level " << level << " has no difficulty";
        // Levels 0 and 1 have no target to meet and would also pull down the first band's median.
        if (level < 2) continue;
        EXPECT_EQ(f[7], "1") << "level " << level << ": D " << f[5] << ", target " << f[6];
        onTarget += f[7] == "1";
        // Integer division makes the bands: 2 to 199 fall in band 0, and 2000 to 2020 in band 10,
        // which holds only 21 levels.
        bands[level / 200].push_back(std::stod(f[5]));
    }
    // Levels 2 to 2020 inclusive make 2019.
    EXPECT_EQ(onTarget, 2019);
    double previous = 0;
    // The map is ordered by band number, so each median is compared with that of the band just
    // below it. The first one only has to be above zero.
    for (auto& [band, scores] : bands) {
        // Puts just the middle element in its sorted place, which is all a median needs. With an
        // even count it is the upper of the two middle scores: band 0 has 198 levels, so index 99
        // is used.
        std::nth_element(scores.begin(), scores.begin() + scores.size() / 2, scores.end());
        const double median = scores[scores.size() / 2];
        EXPECT_GT(median, previous) << "levels " << band * 200 << " to " << band * 200 + 199;
        previous = median;
    }
    EXPECT_NE(printed.find("difficulty: 2019 of 2019 levels on target"), std::string::npos);
    const std::string svg = ReadAll(out / "reports" / "levels_plot.svg");
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("level number"), std::string::npos);
    EXPECT_NE(svg.find("optimal pours"), std::string::npos);
    EXPECT_GT(std::count(svg.begin(), svg.end(), '\n'), 2000);
    fs::remove_all(out);
}

// A correlation needs two levels or more with some spread; fewer say so instead of printing r 0.
TEST(CheckLevels, TheSummaryGivesACorrelationOnlyWhereOneExists) {
    // Only target and difficulty differ between the made-up levels, so they alone decide whether a
    // correlation exists.
    auto level = [](double target, double difficulty) {
        LevelCommands::LevelCheck c;
        c.optimalPours = 10;
        c.target = target;
        c.difficulty = difficulty;
        c.onTarget = true;
        return c;
    };
    // One level is too few. Two levels with the same target have no spread on that side. Three
    // levels with different targets and scores do give a correlation.
    const struct {
        std::vector<LevelCommands::LevelCheck> levels;
        bool correlated;
    } cases[] = {
        {{level(10, 10)}, false},
        {{level(10, 10), level(10, 10.5)}, false},
        {{level(10, 10), level(20, 19), level(30, 31)}, true},
    };
    for (const auto& c : cases) {
        const std::string said = CurveFit::Of(c.levels).Describe();
        EXPECT_EQ(said.find("Pearson") != std::string::npos, c.correlated) << said;
        EXPECT_EQ(said.find("no correlation (too few levels, or all alike)") != std::string::npos,
                  !c.correlated)
            << said;
    }
    // Worked by hand: the deviations from the means are -10, 0, 10 for the targets and -10, -1, 11
    // for the scores, so r = 210 / sqrt(200 * 222), about 0.997.
    EXPECT_NE(CurveFit::Of(cases[2].levels).Describe().find("Pearson r 0.99"), std::string::npos);
}

// Apply changes the board in place, so the second pour starts from what the first one left. The
// check between them makes sure that both pours are needed. With tubes {0,1,1,1}, {N,0,0,0} and
// {N,N,N,1}, the first pour moves the single 0 and fills tube 1, and the second moves the three 1s
// and fills tube 2.
TEST(CheckLevels, TheTutorialIsWonByTwoPoursFromTubeZero) {
    const LevelData tutorial = *LevelFile::ReadFile((AssetsFolder() / "Levels" / "0000.txt").string()).level;
    LevelSolver::Board board;
    ASSERT_TRUE(LevelSolver::BoardFromLevel(tutorial, board));
    ASSERT_GE(board.size(), 3u);
    EXPECT_GE(LevelSolver::Apply(board, {0, 1}), 1);
    EXPECT_FALSE(LevelSolver::IsWon(board));
    EXPECT_GE(LevelSolver::Apply(board, {0, 2}), 1);
    EXPECT_TRUE(LevelSolver::IsWon(board));
}

// Each row breaks a level in one chosen way and names a piece of the message expected for it. The
// number matters as much as the text: it picks the rules that apply, with 0 for the tutorial, 1
// for the basic checks, and 2 or more for the generated-level rules on top.
TEST(CheckLevels, NamesWhatIsWrongWithABrokenLevel) {
    struct Case {
        const char* name;
        std::string text;
        int number;
        std::string fragment;
    };
    // Three full colour tubes with each colour used four times, and two spares left out of the
    // list because they are empty.
    const std::string good = Level(3, 2, {{0, 1, 2, 0}, {2, 1, 0, 1}, {1, 2, 0, 2}});
    // A space after the opening brace leaves the JSON and its values valid, so only the layout
    // check can object.
    std::string spaced = good;
    spaced.insert(1, " ");
    // The out-of-range rows sit just past the limit: one colour tube and one spare make tubes 0
    // and 1, so pos_x 2 fails, and slots run from 0 to 3, so pos_y 4 fails. The unsolvable row has
    // two full tubes and no free slot, so no pour is possible. In the last row tube 0 has colour 0
    // on top and tube 1 has colour 1, so the tutorial's first pour is refused. An empty fragment
    // means that the level must pass.
    const std::vector<Case> cases = {
        {"not JSON", "{\"tube_count\":", 5, "level 0005: not valid JSON"},
        {"wrong type", "{\"tube_count\":\"3\"}", 5, "\"tube_count\" is a string"},
        {"not compact", spaced, 5, "not in the compact layout"},
        {"reordered", "{\"empty\":2,\"tube_count\":3,\"balls\":[]}", 5, "not in the compact layout"},
        {"slot out of range",
         "{\"tube_count\":1,\"empty\":1,\"balls\":[{\"color_id\":0,\"pos_x\":0,\"pos_y\":4}]}", 5,
         "no such slot"},
        {"tube out of range",
         "{\"tube_count\":1,\"empty\":1,\"balls\":[{\"color_id\":0,\"pos_x\":2,\"pos_y\":0}]}", 5,
         "no such tube"},
        {"floating water", Level(2, 1, {{0, 0, N, 0}, {1, 1, 1, 1}, {N, N, N, 0}}), 1,
         "water over a free slot"},
        {"three of a colour", Level(2, 1, {{N, 0, 0, 0}, {1, 1, 1, 1}}), 1, "colour 0 is used 3 times"},
        {"spare holds water", Level(2, 1, {{N, 0, 0, 0}, {1, 1, 1, 1}, {N, N, N, 0}}), 1,
         "spare tube 2 holds water"},
        {"won at start", Level(2, 1, {{0, 0, 0, 0}, {1, 1, 1, 1}}), 1, "already won"},
        {"unsolvable", Level(2, 0, {{0, 1, 0, 1}, {1, 0, 1, 0}}), 1, "unsolvable"},
        {"colour tube not full", Level(3, 2, {{N, 1, 2, 0}, {2, 1, 0, 1}, {1, 2, 0, 2}, {N, N, N, 0}}), 7,
         "colour tube 0 is not full"},
        {"colour id too large", Level(3, 2, {{0, 1, 5, 0}, {5, 1, 0, 1}, {1, 5, 0, 5}}), 7,
         "colour id 5 is not below tube_count"},
        {"too few colour tubes", Level(2, 2, {{0, 1, 0, 1}, {1, 0, 1, 0}}), 7, "outside 3..12"},
        {"shipped tutorial layout", Level(3, 0, {{0, 1, 1, 1}, {N, 0, 0, 0}, {N, N, N, 1}}), 0, ""},
        {"tutorial tube 0 into 1 refused", Level(3, 0, {{0, 0, 1, 1}, {N, N, 1, 1}, {N, N, 0, 0}}), 0,
         "tutorial: tube 0 cannot pour into tube 1"},
    };
    LevelSolver solver;
    for (const auto& c : cases) {
        const auto check = LevelCommands::CheckLevel(c.text, c.number, c.number >= 2, solver);
        if (c.fragment.empty()) {
            EXPECT_TRUE(check.ok()) << c.name << ": " << (check.problems.empty() ? "" : check.problems[0]);
            continue;
        }
        // A broken level may have several problems at once, so the fragment is looked for in all
        // of them and not just the first.
        std::string all;
        for (const auto& p : check.problems) all += p + " | ";
        EXPECT_FALSE(check.ok()) << c.name;
        EXPECT_NE(all.find(c.fragment), std::string::npos) << c.name << ": " << all;
    }
    // The unspoiled level passes under the generated rules too, so the "not compact" row fails
    // because of its added space alone.
    const auto ok = LevelCommands::CheckLevel(good, 9, true, solver);
    EXPECT_TRUE(ok.ok());
    EXPECT_GT(ok.optimalPours, 0);
}

// Starts from a folder that passes and spoils it in one way at a time, so each exit code of 1 has
// a single cause. One capture spans all four runs, and the messages are looked up together at the
// end.
TEST(CheckLevels, FailsOnAGapInTheNumberingAndOnABrokenFile) {
    const fs::path dir = TempFolder("gap");
    const std::string level = Level(2, 1, {{0, 0, 1, 1}, {1, 1, 0, 0}});
    WriteText(dir / "0000.txt", Level(3, 0, {{0, 1, 1, 1}, {N, 0, 0, 0}, {N, N, N, 1}}));
    WriteText(dir / "0001.txt", level);
    const fs::path data = TempFolder("gap-data");
    // The small level has only two colour tubes, which the generated rules refuse from number 2
    // on. With those rules off, 0003.txt is fine in itself and only the missing 0002 can fail the
    // run.
    const std::vector<std::string> args = {dir.string(), "--no-generated-rules"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(LevelCommands::RunCheckLevels(args, data.string()), 0);
    EXPECT_TRUE(fs::exists(data / "levels_report.csv")) << "without --report the data folder holds it";
    EXPECT_TRUE(fs::exists(data / "levels_plot.svg"));
    EXPECT_FALSE(fs::exists(dir / "levels_report.csv"));
    WriteText(dir / "0003.txt", level);
    EXPECT_EQ(LevelCommands::RunCheckLevels(args, data.string()), 1);
    // Closes the gap again, so the next failures come from what 0002.txt holds and not from the
    // numbering.
    fs::remove(dir / "0003.txt");
    WriteText(dir / "0002.txt", "{\"tube_count\":3,\"balls\":5}");
    EXPECT_EQ(LevelCommands::RunCheckLevels(args, data.string()), 1);
    // 1e309 is well-formed JSON but lies beyond the largest double, about 1.8e308.
    WriteText(dir / "0002.txt", "{\"tube_count\":3,\"x\":1e309}");
    EXPECT_EQ(LevelCommands::RunCheckLevels(args, data.string()), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    fs::remove_all(data);
    EXPECT_NE(printed.find("0002 is missing"), std::string::npos) << printed;
    EXPECT_NE(printed.find("0002 FAIL  level 0002: \"balls\" is a number, expected an array"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("0002 FAIL  level 0002: a number is out of range"), std::string::npos) << printed;
    fs::remove_all(dir);
}

// Exit code 2 is kept for a command line that can't be used, while 1 means that the command ran
// and found something wrong with a level. The cases cover a missing or extra file, an unknown
// option, an option without its value, a value that is no number, --from without --to, and a range
// that runs backwards.
TEST(LevelCommandsArgs, BadArgumentsExitTwo) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LevelCommands::RunSolve({}), 2);
    EXPECT_EQ(LevelCommands::RunSolve({"a.txt", "b.txt"}), 2);
    EXPECT_EQ(LevelCommands::RunCheckLevels({}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunCheckLevels({"dir", "--bogus"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunCheckLevels({"dir", "--report"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunGenerate({"--seed", "x"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunGenerate({"--from", "5"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunGenerate({"--from", "9", "--to", "5"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunGenerate({"--out"}, "/nonexistent"), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("usage: decant solve FILE"), std::string::npos);
    EXPECT_NE(err.find("usage: decant generate"), std::string::npos);
    EXPECT_NE(err.find("usage: decant check-levels"), std::string::npos);
}

TEST(LevelCommandsArgs, SolvePrintsThePoursOrSaysUnsolvable) {
    const fs::path dir = TempFolder("solve");
    WriteText(dir / "0000.txt", Level(3, 0, {{0, 1, 1, 1}, {N, 0, 0, 0}, {N, N, N, 1}}));
    WriteText(dir / "0001.txt", Level(2, 0, {{0, 1, 0, 1}, {1, 0, 1, 0}}));
    WriteText(dir / "0002.txt", "not a level");
    testing::internal::CaptureStdout();
    EXPECT_EQ(LevelCommands::RunSolve({(dir / "0000.txt").string()}), 0);
    std::istringstream printed(testing::internal::GetCapturedStdout());
    // The same layout as 0000.txt, kept here so that the printed pours can be replayed on it.
    LevelSolver::Board board{{0, 1, 1, 1}, {N, 0, 0, 0}, {N, N, N, 1}};
    std::string line;
    int pours = 0;
    // The loop ends at the first line without an arrow and leaves it in `line`, so the check after
    // the loop reads the summary.
    while (std::getline(printed, line) && line.find("->") != std::string::npos) {
        const int from = std::stoi(line.substr(0, line.find("->")));
        const int to = std::stoi(line.substr(line.find("->") + 2));
        // A result above zero means that water moved. Apply also updates the board, so the pours
        // have to be replayed in the printed order.
        EXPECT_GT(LevelSolver::Apply(board, {from, to}), 0) << line;
        ++pours;
    }
    EXPECT_EQ(line, "2 pours");
    EXPECT_EQ(pours, 2);
    EXPECT_TRUE(LevelSolver::IsWon(board));
    testing::internal::CaptureStdout();
    EXPECT_EQ(LevelCommands::RunSolve({(dir / "0001.txt").string()}), 1);
    // An unsolvable level is an answer and goes to stdout. A file that can't be read as a level is
    // an error and goes to stderr, though both exit with 1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unsolvable\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LevelCommands::RunSolve({(dir / "0002.txt").string()}), 1);
    EXPECT_EQ(LevelCommands::RunSolve({(dir / "none.txt").string()}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("level 0002: not valid JSON"), std::string::npos);
    fs::remove_all(dir);
}

TEST(LevelCommandsArgs, GenerateWritesTheRangeIntoTheDataFolder) {
    const fs::path data = TempFolder("data");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Without --out the files go into a "Levels" folder under the data folder. Numbers 2 to 40
    // inclusive make 39 files.
    EXPECT_EQ(LevelCommands::RunGenerate({"--seed", "11", "--from", "2", "--to", "40"}, data.string()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("39/39"), std::string::npos) << err;
    EXPECT_NE(out.find("wrote 39 level files (0002..0040)"), std::string::npos) << out;
    EXPECT_NE(out.find("seed 11"), std::string::npos) << out;
    int files = 0;
    for (const auto& e : fs::directory_iterator(data / "Levels")) files += e.path().extension() == ".txt";
    EXPECT_EQ(files, 39);

    const fs::path other = TempFolder("other");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // With --out the files go straight into the named folder, with no "Levels" below it, and the
    // data folder isn't needed. The same seed and range must give the same bytes as the first run.
    EXPECT_EQ(LevelCommands::RunGenerate(
                  {"--out", other.string(), "--seed", "11", "--from", "2", "--to", "40"}, "/nonexistent"),
              0);
    // The text isn't needed, but the captures must be ended: GoogleTest allows only one at a time
    // for each stream.
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadAll(other / "0040.txt"), ReadAll(data / "Levels" / "0040.txt"));
    fs::remove_all(data);
    fs::remove_all(other);
}

// The shipped levels are the graded generator's output for seed 2021: ranges made alone by the command,
// on one worker and on several, come out as the packaged files byte for byte.
TEST(LevelCommandsArgs, GradedGenerateMakesTheShippedLevelsAgain) {
    const fs::path shipped = AssetsFolder() / "Levels";
    for (const char* jobs : {"1", "4"}) {
        const fs::path out = TempFolder(std::string("graded") + jobs);
        // The ranges don't overlap and share one output folder: 13 levels, then 7 across the step
        // from 1999 to 2000, then the last level alone.
        for (auto [from, to] : {std::pair{"2", "14"}, std::pair{"1995", "2001"}, std::pair{"2020", "2020"}}) {
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            EXPECT_EQ(LevelCommands::RunGenerate({"--graded", "--seed", "2021", "--from", from, "--to", to,
                                                  "--jobs", jobs, "--out", out.string()},
                                                 "/nonexistent"),
                      0);
            testing::internal::GetCapturedStderr();
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_NE(printed.find("on target (within 8%)"), std::string::npos) << printed;
        }
        int compared = 0;
        for (const auto& e : fs::directory_iterator(out)) {
            EXPECT_EQ(ReadAll(e.path()), ReadAll(shipped / e.path().filename())) << e.path().filename();
            ++compared;
        }
        // Without this count, an empty output folder would pass the comparison loop unnoticed.
        EXPECT_EQ(compared, 13 + 7 + 1);
        EXPECT_FALSE(fs::exists(out / "0000.txt")) << "the hand-made levels are never written";
        fs::remove_all(out);
    }
    // Values outside an option's range are refused like malformed ones, with exit code 2: no
    // workers at all, a lookahead of 9, a negative weight.
    testing::internal::CaptureStderr();
    EXPECT_EQ(LevelCommands::RunGenerate({"--graded", "--jobs", "0"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunGenerate({"--graded", "--from", "5"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunGenerate({"--graded", "--bogus"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunCheckLevels({"dir", "--jobs", "x"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunCheckLevels({"dir", "--lookahead", "9"}, "/nonexistent"), 2);
    EXPECT_EQ(LevelCommands::RunCheckLevels({"dir", "--weight", "-1"}, "/nonexistent"), 2);
    testing::internal::GetCapturedStderr();
}
