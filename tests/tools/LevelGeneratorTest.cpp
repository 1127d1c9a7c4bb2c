// The level generator: the shape of every written level, the start of the difficulty curve, the
// adjacency passes, reproducible runs, replaced files, and levels drawn again when they cannot be won.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/Log.h"
#include "harness/TestFiles.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelSolver.h"
#include "tools/LevelGenerator.h"

namespace fs = std::filesystem;

// Reaches the generator's adjacency passes on one tube.
struct LevelGeneratorProbe {
    // Loads four colours into a single tube, points tubeA at it, runs one pass and hands back the
    // new order. The pointer is taken only after the tube has been added, so it refers to the
    // element the pass has to change.
    static std::array<int, 4> Run(std::array<int, 4> colors, bool first) {
        LevelCurve g;
        g.tubes.clear();
        g.tubes.emplace_back(0, 0);
        for (int k = 0; k < 4; ++k) g.tubes[0].balls[k].colorID = colors[k];
        g.tubeA = &g.tubes[0];
        if (first)
            g.checkSameColor1();
        else
            g.checkSameColor2();
        for (int k = 0; k < 4; ++k) colors[k] = g.tubes[0].balls[k].colorID;
        return colors;
    }
};

namespace {

// The generator makes its own folder: start from none.
fs::path TempFolder(const std::string& name) {
    // fs::remove deletes a file or an empty folder, so the returned path names nothing on disk.
    // One test depends on that and puts a plain file there instead of a folder.
    const fs::path p = testfiles::FreshFolder("decant_gen_", name);
    fs::remove(p);
    return p;
}

std::string ReadAll(const fs::path& p) {
    return testfiles::ReadAll(p);
}

// Maps each file name to its full text. The map is sorted by name, so two folders compare equal
// whatever order the directory iterator lists them in.
std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = ReadAll(e.path());
    return out;
}

// Runs a generator to its end and returns how many steps succeeded, one for each level: the range
// 2 to 5 gives 4. Pass keep to look at the generator afterwards; its options must already match
// from and to, or the checks below fail.
int Generate(const fs::path& dir, uint64_t seed, int from, int to, LevelGenerator* keep = nullptr) {
    LevelGenerator::Options o;
    o.firstLevel = from;
    o.lastLevel = to;
    LevelGenerator local(o);
    LevelGenerator& g = keep ? *keep : local;  // a kept generator brings its own range
    EXPECT_EQ(g.options().firstLevel, from);
    EXPECT_EQ(g.options().lastLevel, to);
    g.Begin(dir.string(), seed);
    int steps = 0;
    while (g.Step()) ++steps;
    // Step returns false both at the end of the range and on an error, so finished() is what tells
    // a complete run from one that stopped early.
    EXPECT_TRUE(g.finished());
    return steps;
}

// One full run shared by the tests that look at every level.
class FullRun : public ::testing::Test {
protected:
    // googletest calls this once before the first test of the suite, so the 2019 levels are
    // generated a single time. The tests share the folder and must only read it.
    static void SetUpTestSuite() {
        dir_ = new fs::path(TempFolder("full"));
        Log::SetQuiet(true);
        Generate(*dir_, 77, 2, 2020);
        Log::SetQuiet(false);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete dir_;
    }
    static fs::path* dir_;
};
fs::path* FullRun::dir_ = nullptr;

}  // namespace

TEST_F(FullRun, WritesLevels2To2020AndNothingElse) {
    const auto files = Files(*dir_);
    // Both ends count: 2020 - 2 + 1 = 2019.
    EXPECT_EQ(files.size(), 2019u);
    EXPECT_TRUE(files.count("0002.txt"));
    EXPECT_TRUE(files.count("2020.txt"));
    EXPECT_FALSE(files.count("0001.txt"));
    EXPECT_FALSE(files.count("2021.txt"));
}

TEST_F(FullRun, EveryLevelHasTheGeneratorsShape) {
    LevelSolver solver;
    // The starting values lie outside the allowed 3 to 12, so the first level replaces both.
    int largest = 0, smallest = 99;
    for (int n = 2; n <= 2020; ++n) {
        const fs::path file = *dir_ / LevelFile::FileName(n);
        const std::string text = ReadAll(file);
        const LevelParseResult r = LevelFile::Parse(text, file.stem().string());
        ASSERT_TRUE(r) << r.error;
        const LevelData& level = *r.level;
        // Writing the parsed level must give back the same bytes, so the parser loses nothing and
        // the files are in the writer's own form.
        EXPECT_EQ(LevelFile::Write(level), text) << n;
        EXPECT_EQ(level.empty, 2) << n;
        EXPECT_GE(level.tubeCount, 3) << n;
        EXPECT_LE(level.tubeCount, 12) << n;
        largest = std::max(largest, level.tubeCount);
        smallest = std::min(smallest, level.tubeCount);
        // tubeCount leaves out the two empty tubes, so 12 tubes mean 48 balls. The later checks
        // index by ball, hence the assert.
        ASSERT_EQ(level.ballDatas.size(), static_cast<size_t>(4 * level.tubeCount)) << n;
        std::vector<int> count(level.tubeCount, 0);
        for (size_t i = 0; i < level.ballDatas.size(); ++i) {
            const BallData& b = level.ballDatas[i];
            // Balls are listed tube by tube, four to each: index 7 must be tube 1, place 3.
            EXPECT_EQ(b.startPosition.x, static_cast<int>(i / 4)) << n;
            EXPECT_EQ(b.startPosition.y, static_cast<int>(i % 4)) << n;
            // These two are asserts because the colour indexes count just below; a value out of
            // range would write outside the vector.
            ASSERT_GE(b.colorID, 0) << n;
            ASSERT_LT(b.colorID, level.tubeCount) << n;
            ++count[b.colorID];
        }
        for (int c = 0; c < level.tubeCount; ++c) EXPECT_EQ(count[c], 4) << "level " << n << " colour " << c;
        EXPECT_TRUE(solver.Solve(level).solved()) << n;
    }
    // Both limits must really be reached, which the range checks inside the loop would not show.
    EXPECT_EQ(largest, 12);
    EXPECT_EQ(smallest, 3);
}

TEST(LevelGenerator, TheCurveStartsWithTwoLevelsOfThreeThenFourOrFive) {
    for (uint64_t seed : {1ull, 2ull, 3ull, 2021ull, 99999ull}) {
        const fs::path dir = TempFolder("start_" + std::to_string(seed));
        Generate(dir, seed, 2, 4);
        auto tubes = [&](int n) {
            return LevelFile::ReadFile((dir / LevelFile::FileName(n)).string()).level->tubeCount;
        };
        EXPECT_EQ(tubes(2), 3) << seed;
        EXPECT_EQ(tubes(3), 3) << seed;
        EXPECT_TRUE(tubes(4) == 4 || tubes(4) == 5) << seed << ": " << tubes(4);
        fs::remove_all(dir);
    }
}

TEST(LevelGenerator, AdjacencyPassesMoveUnitsOfOneColourApart) {
    constexpr int A = 0, B = 1, C = 2;
    struct Case {
        std::array<int, 4> in, out;
        bool first;
    };
    // The first pass takes the second ball of a touching pair to the end: A A B C becomes A B C A.
    // It moves one ball only, so A A A B still keeps a pair. The second pass swaps the pair's
    // first ball with the one before it: A B C C becomes A C B C. A pair at the very start has no
    // ball before it and stays.
    const Case cases[] = {
        {{A, A, B, C}, {A, B, C, A}, true},  {{A, B, B, C}, {A, B, C, B}, true},
        {{A, B, C, A}, {A, B, C, A}, true},  {{A, A, A, B}, {A, A, B, A}, true},
        {{A, B, B, C}, {B, A, B, C}, false}, {{A, A, B, C}, {A, A, B, C}, false},
        {{A, B, C, C}, {A, C, B, C}, false}, {{A, B, A, B}, {A, B, A, B}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelGeneratorProbe::Run(c.in, c.first), c.out)
            << (c.first ? "checkSameColor1 " : "checkSameColor2 ") << c.in[0] << c.in[1] << c.in[2]
            << c.in[3];
}

TEST(LevelGenerator, TheSameSeedGivesTheSameFiles) {
    const fs::path a = TempFolder("seed_a"), b = TempFolder("seed_b"), c = TempFolder("seed_c");
    Generate(a, 4242, 2, 300);
    Generate(b, 4242, 2, 300);
    Generate(c, 4243, 2, 300);
    EXPECT_EQ(Files(a), Files(b));
    // A different seed must change the output, otherwise the equality above would also hold for a
    // generator that ignores its seed.
    EXPECT_NE(Files(a), Files(c));
    for (const auto& d : {a, b, c}) fs::remove_all(d);
}

// The generator's output for seed 2021 (the library it once shipped) is pinned byte for byte by a
// digest of every file and three whole sample files, so the generator cannot drift unseen.
std::string Fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ULL;
    // The unsigned char keeps bytes above 127 from being sign-extended before the XOR, and the
    // unsigned product wraps at 64 bits, as FNV-1a requires.
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
    // Sixteen hex digits and the terminating zero. The format pads with leading zeros, so every
    // digest has the same length.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

TEST(LevelGenerator, Seed2021ReproducesItsFixture) {
    const fs::path fixture =
        fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "generator-seed2021";
    const fs::path dir = TempFolder("seed2021");
    Log::SetQuiet(true);
    Generate(dir, 2021, 2, 2020);
    Log::SetQuiet(false);
    std::istringstream digests(ReadAll(fixture / "digests.txt"));
    int compared = 0, differing = 0;
    std::string first, number, digest;
    while (digests >> number >> digest) {
        ++compared;
        // The counter goes up only on a mismatch, and the name is stored only while it was still
        // zero, so first keeps the earliest difference.
        if (Fnv1a(ReadAll(dir / (number + ".txt"))) != digest && differing++ == 0) first = number;
    }
    // Without this count, a missing or shortened digest list would compare little or nothing and
    // still pass.
    EXPECT_EQ(compared, 2019);
    EXPECT_EQ(differing, 0) << "first difference in " << first;
    EXPECT_EQ(Files(dir).size(), 2019u);
    for (const char* sample : {"0002.txt", "1229.txt", "2020.txt"})
        EXPECT_EQ(ReadAll(dir / sample), ReadAll(fixture / sample)) << sample;
    fs::remove_all(dir);
}

TEST(LevelGenerator, ASecondRunReplacesTheFiles) {
    const fs::path dir = TempFolder("twice");
    Generate(dir, 5, 2, 60);
    const auto first = Files(dir);
    Generate(dir, 6, 2, 60);
    const auto second = Files(dir);
    EXPECT_EQ(first.size(), 59u);
    EXPECT_EQ(second.size(), 59u);
    int changed = 0;
    for (const auto& [name, text] : first) {
        // Asserted first, because at() throws on a missing name.
        ASSERT_TRUE(second.count(name));
        changed += second.at(name) != text;
    }
    // Over half of the 59 files must change; the bound leaves room for levels that happen to come
    // out alike.
    EXPECT_GT(changed, 30);
    fs::remove_all(dir);
}

TEST(LevelGenerator, CreatesTheOutputFolderAndStopsOnAFolderItCannotWrite) {
    const fs::path dir = TempFolder("nested") / "a" / "b" / "Levels";
    EXPECT_EQ(Generate(dir, 1, 2, 5), 4);
    EXPECT_TRUE(fs::exists(dir / "0005.txt"));
    fs::remove_all(dir.parent_path().parent_path().parent_path());

    const fs::path blocker = TempFolder("blocker");
    // The temporary stream closes at the end of this statement, so the file is on disk before
    // Begin runs.
    std::ofstream(blocker) << "a file where the folder should be";
    LevelGenerator g;
    g.Begin((blocker / "Levels").string(), 1);
    EXPECT_FALSE(g.Step());
    // A failed write must not look like a normal end: finished() stays false and error() holds a
    // text.
    EXPECT_FALSE(g.finished());
    EXPECT_FALSE(g.error().empty());
    EXPECT_EQ(g.levelsWritten(), 0);
    fs::remove_all(blocker);
}

TEST(LevelGenerator, AnUnsolvableLevelIsDrawnAgainAndLogged) {
    // With seed 2021 the stream first draws level 1229 as a level that cannot be won.
    const fs::path raw = TempFolder("unchecked");
    LevelGenerator::Options o;
    o.checkSolvable = false;
    LevelGenerator unchecked(o);
    unchecked.Begin(raw.string(), 2021);
    while (unchecked.Step()) {
    }
    LevelSolver solver;
    EXPECT_EQ(solver.Solve(*LevelFile::ReadFile((raw / "1229.txt").string()).level).outcome,
              LevelSolver::Outcome::Unsolvable);

    const fs::path checked = TempFolder("checked");
    // Capture has to start before the run, as the redraw message is logged while the levels are
    // being generated.
    Log::StartCapture();
    Log::SetQuiet(true);
    LevelGenerator g;
    Generate(checked, 2021, 2, 2020, &g);
    Log::SetQuiet(false);
    Log::StopCapture();
    EXPECT_TRUE(Log::Contains("level 1229 unsolvable, drawn again"));
    // Exactly one redraw in the whole run, and it is level 1229.
    EXPECT_EQ(g.redrawnLevels(), std::vector<int>{1229});
    EXPECT_TRUE(solver.Solve(*LevelFile::ReadFile((checked / "1229.txt").string()).level).solved());
    // Only the redrawn level differs; the stream simply goes on afterwards.
    EXPECT_EQ(ReadAll(raw / "1228.txt"), ReadAll(checked / "1228.txt"));
    EXPECT_NE(ReadAll(raw / "1229.txt"), ReadAll(checked / "1229.txt"));
    fs::remove_all(raw);
    fs::remove_all(checked);
}

TEST(LevelGenerator, StepDoesNothingBeforeBeginOrAfterTheEnd) {
    LevelGenerator::Options o;
    // A range of one level, so a single step completes it.
    o.firstLevel = o.lastLevel = 10;
    LevelGenerator g(o);
    EXPECT_FALSE(g.Step());
    const fs::path dir = TempFolder("ends");
    EXPECT_EQ(Generate(dir, 3, 10, 10, &g), 1);
    // A further call after the end returns false and leaves the count of written levels at 1.
    EXPECT_FALSE(g.Step());
    EXPECT_EQ(g.levelsWritten(), 1);
    EXPECT_TRUE(fs::exists(dir / "0010.txt"));
    fs::remove_all(dir);
}
