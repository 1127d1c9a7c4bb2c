// The graded generator: the same bytes whatever the number of workers, any level made again alone,
// every level dealt to the rules, solvable and on the curve; and the curve's own shape.
#include <gtest/gtest.h>

#include <map>

#include "puzzle/DifficultyCurve.h"
#include "puzzle/GradedGenerator.h"
#include "puzzle/LevelFile.h"
#include "puzzle/TubeRules.h"

namespace {

// Compares levels by their written form, so two lists are equal exactly when they have the same
// length, the same order and the same file text. Score, pour count and the on-target flag are not
// part of it.
std::vector<std::string> Texts(const std::vector<GradedGenerator::Level>& levels) {
    std::vector<std::string> out;
    for (const auto& l : levels) out.push_back(LevelFile::Write(l.data));
    return out;
}

// Both ends are included: Range(2, 41) asks for 40 levels and Range(n, n) for one.
GradedGenerator::Options Range(int first, int last, uint64_t seed = 2021) {
    GradedGenerator::Options o;
    o.seed = seed;
    o.firstLevel = first;
    o.lastLevel = last;
    return o;
}

}  // namespace

TEST(GradedGenerator, TheOutputDoesNotDependOnTheNumberOfWorkers) {
    for (auto [first, last] : {std::pair{2, 41}, std::pair{1500, 1511}}) {
        const GradedGenerator g(Range(first, last));
        // The run with one worker is the reference. The same generator object then runs twice
        // more, so a run that left state behind in it would show up here too.
        const auto one = Texts(g.MakeAll(1));
        EXPECT_EQ(Texts(g.MakeAll(3)), one) << first;
        EXPECT_EQ(Texts(g.MakeAll(8)), one) << first;
        EXPECT_EQ(one.size(), static_cast<size_t>(last - first + 1));
    }
}

TEST(GradedGenerator, AnyLevelCanBeMadeAgainAlone) {
    const GradedGenerator whole(Range(100, 112));
    const auto levels = whole.MakeAll(4);
    LevelSolver solver;
    Difficulty meter;
    // First, inner and last level of the range. Index 0 of `levels` holds level 100, so level 105
    // is compared with levels[5].
    for (int n : {100, 105, 112}) {
        const GradedGenerator alone(Range(n, n));
        EXPECT_EQ(LevelFile::Write(alone.MakeAll(1)[0].data), LevelFile::Write(levels[n - 100].data)) << n;
        // `solver` and `meter` are carried from one level to the next here. Whatever they keep
        // from an earlier level must not change the result.
        EXPECT_EQ(LevelFile::Write(whole.Make(n, solver, meter).data), LevelFile::Write(levels[n - 100].data))
            << n;
    }
    const GradedGenerator other(Range(100, 112, 7));
    EXPECT_NE(Texts(other.MakeAll(4)), Texts(levels)) << "another library seed, other levels";
    // Neighbouring values of either argument must give different seeds, otherwise two levels or
    // two libraries would share their random stream.
    EXPECT_NE(GradedGenerator::LevelSeed(2021, 5), GradedGenerator::LevelSeed(2021, 6));
    EXPECT_NE(GradedGenerator::LevelSeed(2021, 5), GradedGenerator::LevelSeed(2022, 5));
}

TEST(GradedGenerator, EveryLevelIsDealtToTheRulesSolvableAndOnTarget) {
    const GradedGenerator g(Range(2, 30));
    std::vector<GradedGenerator::Level> levels = g.MakeAll(0);
    const GradedGenerator late(Range(2011, 2020));
    // Ten levels from the far end join the 29 early ones, so one loop checks 39 levels from both
    // ends of the curve.
    for (auto& l : late.MakeAll(0)) levels.push_back(std::move(l));
    LevelSolver solver;
    Difficulty meter;
    for (const auto& l : levels) {
        const LevelData& d = l.data;
        ASSERT_GE(d.tubeCount, 3) << l.number;
        ASSERT_LE(d.tubeCount, 12) << l.number;
        EXPECT_EQ(d.empty, 2) << l.number;
        // tubeCount counts the filled tubes alone, the two empty ones come on top: 3 colour tubes
        // mean 12 units in 5 tubes.
        ASSERT_EQ(d.ballDatas.size(), static_cast<size_t>(4 * d.tubeCount)) << l.number;
        std::map<int, int> counts;
        for (size_t k = 0; k < d.ballDatas.size(); ++k) {
            const BallData& b = d.ballDatas[k];
            // Units are listed tube by tube and slot by slot, so unit k = 7 must lie in tube 1,
            // slot 3.
            EXPECT_EQ(b.startPosition.x, static_cast<int>(k / 4));
            EXPECT_EQ(b.startPosition.y, static_cast<int>(k % 4));
            ++counts[b.colorID];
        }
        // As many colours as filled tubes, four units of each and ids below tubeCount: together
        // these mean the ids run from 0 without a gap.
        EXPECT_EQ(counts.size(), static_cast<size_t>(d.tubeCount)) << l.number;
        for (const auto& [color, count] : counts) {
            EXPECT_EQ(count, 4) << l.number;
            EXPECT_TRUE(color >= 0 && color < d.tubeCount) << l.number;
        }
        LevelSolver::Board board;
        ASSERT_TRUE(LevelSolver::BoardFromLevel(d, board));
        // A tube that starts complete would make the level smaller than it claims. The empty tubes
        // follow the filled ones and are not looked at.
        for (int t = 0; t < d.tubeCount; ++t) EXPECT_FALSE(TubeRules::IsComplete(board[t])) << l.number;
        // What the generator says it measured is what the measure says.
        const Difficulty::Result m = meter.Measure(d, solver);
        ASSERT_TRUE(m.ok) << l.number << ": " << m.error;
        EXPECT_EQ(m.optimalPours, l.optimalPours) << l.number;
        EXPECT_NEAR(m.score, l.score, 1e-9) << l.number;
        EXPECT_TRUE(l.onTarget) << l.number;
        // Judged from the score measured here, not from the generator's own flag, so the two must
        // agree.
        EXPECT_TRUE(DifficultyCurve::WithinTolerance(m.score, l.number))
            << l.number << ": D " << m.score << ", target " << DifficultyCurve::Target(l.number);
    }
}

TEST(DifficultyCurve, RisesWithATenLevelSawTooth) {
    EXPECT_DOUBLE_EQ(DifficultyCurve::Target(0), 6);
    EXPECT_NEAR(DifficultyCurve::Base(2020), 120, 1e-9);
    // Strict growth is asked of the base alone, because the target drops after each peak.
    for (int n = 1; n <= 2020; ++n) EXPECT_GT(DifficultyCurve::Base(n), DifficultyCurve::Base(n - 1)) << n;
    // Full swing from the end of the phase-in: a peak on every number ending in 9, a rest after it.
    EXPECT_NEAR(DifficultyCurve::Target(509) / DifficultyCurve::Base(509), 1.35, 1e-12);
    EXPECT_NEAR(DifficultyCurve::Target(510) / DifficultyCurve::Base(510), 0.70, 1e-12);
    // The full factor 0.80 is a cut of 0.20. Half of that applies at level 25, which leaves 0.90
    // of the base.
    EXPECT_NEAR(DifficultyCurve::Target(25) / DifficultyCurve::Base(25), 1 + (0.80 - 1) * 0.5,
                1e-12);  // half way in
    for (int n = 60; n < 2020; n += 10) {
        EXPECT_LT(DifficultyCurve::Target(n), DifficultyCurve::Target(n - 1))
            << "a rest after the peak " << n - 1;
        // For n = 60 this compares levels 51 to 58 with the peak at 59.
        for (int k = n - 9; k < n - 1; ++k)
            EXPECT_LT(DifficultyCurve::Target(k), DifficultyCurve::Target(n - 1));
    }
    EXPECT_FALSE(DifficultyCurve::IsPeak(0));
    EXPECT_FALSE(DifficultyCurve::IsPeak(1));
    EXPECT_TRUE(DifficultyCurve::IsPeak(9));
    EXPECT_FALSE(DifficultyCurve::IsPeak(10));
    EXPECT_TRUE(DifficultyCurve::IsPeak(2019));
    // Brackets the tolerance on the upper side between 7.9 and 8.1 percent.
    EXPECT_TRUE(DifficultyCurve::WithinTolerance(DifficultyCurve::Target(300) * 1.079, 300));
    EXPECT_FALSE(DifficultyCurve::WithinTolerance(DifficultyCurve::Target(300) * 1.081, 300));
}

TEST(GradedGenerator, RestLevelsGetSmallerBoardsThanPeaks) {
    for (int n : {100, 500, 1000, 1500}) {
        // For n = 100 the rest is level 110 and the peak level 109. The base rises between them,
        // so the smaller board comes from the saw tooth.
        EXPECT_LT(GradedGenerator::ColorsFor(DifficultyCurve::Target(n + 10)),
                  GradedGenerator::ColorsFor(DifficultyCurve::Target(n + 9)))
            << n;
    }
    int previous = 0;
    for (const auto& r : GradedGenerator::ReachTable()) {
        // Starting from 0, the rows must have positive colour counts in strictly rising order, so
        // no count appears twice.
        EXPECT_GT(r.colors, previous);
        EXPECT_LE(r.low, r.median);
        EXPECT_LE(r.median, r.high);
        previous = r.colors;
    }
}
