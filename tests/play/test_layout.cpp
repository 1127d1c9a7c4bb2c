// The board layout: one centred row up to five tubes, two rows beyond, with the row spacings of the
// design table (to four decimals), resting places read back from the world and drawing orders per row.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/TubeStyles.h"
#include "tubes/BoardFixture.h"

namespace {
struct Row {
    int count;
    float spacing;  // 0: the design's maxSpace
};
struct LayoutCase {
    int tubes;
    Row upper, lower;
};

LevelData EmptyTubes(int n) {
    LevelData level;
    level.tubeCount = n;
    return level;
}

void ExpectRow(GamePlay* play, int first, const Row& row, float localY, int order, int n) {
    const float s = row.spacing > 0 ? row.spacing : play->maxSpace;
    for (int j = 0; j < row.count; ++j) {
        Tube* t = play->tubes[first + j];
        const Vec3 local = t->transform().localPosition();
        EXPECT_NEAR(local.y, localY, 1e-5f) << n << " tubes, tube " << first + j;
        EXPECT_EQ(t->originOrder, order) << n << " tubes, tube " << first + j;
        EXPECT_EQ(t->idlePos, t->transform().position().xy());
        if (j > 0) {
            const float step = local.x - play->tubes[first + j - 1]->transform().localPosition().x;
            EXPECT_NEAR(step, s, 5e-5f) << n << " tubes, row from " << first;
        }
    }
    // Centred: the first and last centres at -/+ s (m - 1) / 2.
    const float first_x = play->tubes[first]->transform().localPosition().x;
    const float last_x = play->tubes[first + row.count - 1]->transform().localPosition().x;
    // (The table keeps four decimals; the row spreads that rounding over its steps.)
    EXPECT_NEAR(first_x, -s * (row.count - 1) * 0.5f, 5e-5f * row.count) << n << " tubes";
    EXPECT_NEAR(first_x + last_x, 0.0f, 1e-4f) << n << " tubes";
}
}  // namespace

TEST_F(BoardTest, RowsAndSpacingsFollowTheLayoutTable) {
    Load(EmptyTubes(1));
    ASSERT_FLOAT_EQ(play->spaceToWall, 1.4f);
    const LayoutCase cases[] = {
        {1, {1, 0}, {0, 0}},
        {3, {3, 0}, {0, 0}},
        {5, {5, 2.03f}, {0, 0}},
        {6, {3, 0}, {3, 0}},
        {7, {4, 0}, {3, 0}},
        {10, {5, 2.03f}, {5, 2.03f}},
        {11, {6, 1.624f}, {5, 2.03f}},
        {12, {6, 1.624f}, {6, 1.624f}},
        {13, {7, 1.3533f}, {6, 1.624f}},
        {14, {7, 1.3533f}, {7, 1.3533f}},
        {15, {8, 1.3486f}, {7, 1.3533f}},
        {16, {8, 1.3486f}, {8, 1.16f}},
    };
    for (const LayoutCase& c : cases) {
        play->LoadLevel(EmptyTubes(c.tubes), 2);
        ASSERT_EQ(static_cast<int>(play->tubes.size()), c.tubes);
        for (int i = 0; i < c.tubes; ++i) EXPECT_EQ(play->tubes[i]->id, i);
        if (c.lower.count == 0) {
            ExpectRow(play, 0, c.upper, -2.0f, 3, c.tubes);
        } else {
            ASSERT_EQ(c.upper.count + c.lower.count, c.tubes);
            ExpectRow(play, 0, c.upper, 0.0f, 3, c.tubes);
            ExpectRow(play, c.upper.count, c.lower, -6.0f, 12, c.tubes);
        }
    }
}

TEST_F(BoardTest, EveryBoardUpToFifteenTubesKeepsItsGlassInsideTheView) {
    constexpr float kHalfGlass = 0.67f;  // the widest style's glass
    Load(EmptyTubes(15));
    for (int n = 1; n <= 15; ++n) {
        play->LoadLevel(EmptyTubes(n), 2);
        for (Tube* t : play->tubes) {
            const float x = t->transform().position().x;
            EXPECT_LE(std::fabs(x) + kHalfGlass, 5.4f) << n << " tubes, tube " << t->id;
        }
    }
}

// Rows of up to seven keep clear of the screen's sides by more than the interface's edge margin (only
// the rare rows of eight come close).
TEST_F(BoardTest, RowsUpToSevenKeepAMarginFromTheScreenEdge) {
    constexpr float kHalfGlass = 0.67f;
    constexpr float kMargin = 0.6f;  // world units: 60 reference pixels
    Load(EmptyTubes(14));
    for (int n = 1; n <= 14; ++n) {
        play->LoadLevel(EmptyTubes(n), 2);
        for (Tube* t : play->tubes)
            EXPECT_LE(std::fabs(t->transform().position().x) + kHalfGlass, 5.4f - kMargin)
                << n << " tubes, tube " << t->id;
    }
}

TEST_F(BoardTest, PoolsGrowOnlyToTheLargestBoard) {
    Load(EmptyTubes(15));
    play->LoadLevel(EmptyTubes(4), 2);
    play->LoadLevel(EmptyTubes(15), 2);
    TubePool* pool = play->tubePools[0];
    EXPECT_EQ(pool->tubes.size(), 15u);
    int active = 0;
    for (Tube* t : pool->tubes) active += t->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 15);
}

TEST_F(BoardTest, ResetTubesAreReusedEmptyAndWithoutAWave) {
    // A level loaded mid-pour: the cut pour leaves nothing behind in the reused tubes.
    Load({{_, _, _, 1}, {_, _, _, _}, {0, 0, 0, 0}});
    Tap(0);
    h.Seconds(0.3f);
    Tap(1);
    h.Seconds(0.6f);  // the receiver is filling
    ASSERT_TRUE(tube(1)->filling);
    play->LoadLevel(LevelOf({{0, 0, 0, 0}, {_, _, 1, 1}, {_, _, _, 1}}), 2);
    h.Seconds(1.0f);
    for (Tube* t : play->tubes) {
        EXPECT_FALSE(t->busy());
        EXPECT_FALSE(t->wave->gameObject()->parent()->activeSelf()) << "no wave on a tube nothing pours into";
        EXPECT_EQ(t->transform().position().xy(), t->idlePos);
    }
    EXPECT_EQ(SlotsOf(1), (Slots{_, _, 1, 1}));
}
