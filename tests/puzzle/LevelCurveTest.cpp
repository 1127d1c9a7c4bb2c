// Determinism of the pure core, without a scene: the generator's levels for a seed, and the solver's
// answers for them, are the same on every run and every machine; the stream's output is pinned.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/LevelCurve.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelRules.h"
#include "puzzle/LevelSolver.h"

namespace {

uint64_t Fnv1a(const std::string& text, uint64_t h = 0xcbf29ce484222325ULL) {
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

TEST(LevelCurve, ASeedGivesTheSameLevelsEveryTime) {
    LevelCurve::Options options;
    const std::vector<LevelData> a = LevelCurve::Generate(2021, 120, options);
    const std::vector<LevelData> b = LevelCurve::Generate(2021, 120, options);
    ASSERT_EQ(a.size(), 120u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, LevelCurve::Generate(2022, 120, options));
    // Driven one level at a time, the curve makes the same levels as in one go.
    LevelCurve curve(options);
    curve.Begin(2021);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(curve.Next().level, a[i]) << i;

    // Pinned: the shipped library was made with seed 2021, and a new standard library, compiler or
    // machine must not change a single byte of it.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const LevelData& level : a) h = Fnv1a(LevelFile::Write(level), h);
    EXPECT_EQ(h, 0x69c5e59ffec260a8ULL) << std::hex << h;
}

TEST(LevelCurve, EveryLevelPlaysAndTheSolverAnswersAlike) {
    LevelCurve::Options options;
    const std::vector<LevelData> levels = LevelCurve::Generate(99, 60, options);
    LevelSolver first, second;
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(LevelRules::Problems(levels[i]).empty());
        EXPECT_EQ(levels[i].empty, 2);
        EXPECT_GE(levels[i].tubeCount, 3);
        EXPECT_LE(levels[i].tubeCount, 12);
        const LevelSolver::Result a = first.Solve(levels[i]);
        const LevelSolver::Result b = second.Solve(levels[i]);
        EXPECT_TRUE(a.solved());
        EXPECT_EQ(a.moves, b.moves);
        EXPECT_EQ(a.states, b.states);
    }
}

}  // namespace
