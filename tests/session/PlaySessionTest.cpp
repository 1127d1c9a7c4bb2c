// The play session on its own, without a scene: pours in flight, the win only once settled, rewind
// refused while water is on its way, the extra tube once, the hint price, and the board's generation.
#include <gtest/gtest.h>

#include "puzzle/LevelSolver.h"
#include "session/PlaySession.h"

namespace {

// Tube 0: red over blue; tube 1: blue over red; tube 2 and 3 empty.
LevelData Crossed() {
    return LevelData{2,
                     2,
                     {{0, {0, 0}},
                      {0, {0, 1}},
                      {1, {0, 2}},
                      {1, {0, 3}},
                      {1, {1, 0}},
                      {1, {1, 1}},
                      {0, {1, 2}},
                      {0, {1, 3}}}};
}

TEST(PlaySession, APourInFlightCountsAtOnceAndTheWinWaitsForItToLand) {
    PlaySession s;
    s.Load(Crossed());
    const uint64_t loaded = s.generation();
    EXPECT_FALSE(s.IsWon());
    ASSERT_EQ(s.PourableAmount(0, 2), 2);
    ASSERT_TRUE(s.BeginPour(0, 2));
    EXPECT_GT(s.generation(), loaded);
    EXPECT_EQ(s.status(2), (TubeStatus{2, 0, 2})) << "the receiver counts the water on its way";
    EXPECT_EQ(s.status(0), (TubeStatus{2, 1, 2})) << "the giver no longer holds it";
    EXPECT_TRUE(s.inFlight(0));
    EXPECT_TRUE(s.inFlight(2));
    EXPECT_FALSE(s.inFlight(1));
    // A second pour into the same receiver, before the first has landed, goes on top of it.
    ASSERT_TRUE(s.BeginPour(1, 3));
    ASSERT_TRUE(s.BeginPour(1, 2));
    ASSERT_TRUE(s.BeginPour(3, 0));
    EXPECT_TRUE(s.board().IsWon());
    EXPECT_FALSE(s.IsWon()) << "won only when no water is on its way";
    EXPECT_FALSE(s.Rewind()) << "no rewind while water is on its way";
    for (int from : {0, 1, 1, 3}) s.EndPour(from);
    EXPECT_TRUE(s.settled());
    EXPECT_TRUE(s.IsWon());
    EXPECT_EQ(s.moves.size(), 4u);
}

TEST(PlaySession, RewindsTakePoursBackNewestFirstToTheLevelAsLoaded) {
    PlaySession s;
    s.Load(Crossed());
    const Board start = s.board();
    for (auto [from, to] : {std::pair{0, 2}, {1, 3}, {1, 2}}) {
        ASSERT_TRUE(s.BeginPour(from, to));
        s.EndPour(from);
    }
    EXPECT_FALSE(s.BeginPour(2, 2));
    EXPECT_FALSE(s.BeginPour(0, 2)) << "no pour into a full tube";
    EXPECT_FALSE(s.BeginPour(2, 0)) << "no pour onto another colour";
    EXPECT_EQ(s.moves.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.Rewind());
    EXPECT_EQ(s.board(), start);
    EXPECT_EQ(s.rewindRemain(), 2);
    EXPECT_FALSE(s.Rewind()) << "nothing left to undo";
    EXPECT_EQ(s.rewindRemain(), 2);
    s.Load(Crossed());
    EXPECT_EQ(s.rewindRemain(), PlaySession::kFreeRewinds);
    EXPECT_TRUE(s.moves.empty());
}

TEST(PlaySession, TheExtraTubeOnceALevelAndTheHintPrice) {
    PlaySession s;
    s.Load(Crossed());
    EXPECT_EQ(s.AddMoreTube(), 4);
    EXPECT_FALSE(s.AddMoreTube());
    EXPECT_EQ(s.tubeCount(), 5);
    EXPECT_TRUE(s.addedMoreTube());
    EXPECT_EQ(s.NextHintPrice(25, true), 0);
    s.HintShown();
    EXPECT_EQ(s.NextHintPrice(25, true), 25);
    EXPECT_EQ(s.NextHintPrice(25, false), 25);
    s.Load(Crossed());
    EXPECT_FALSE(s.addedMoreTube());
    EXPECT_EQ(s.tubeCount(), 4);
    EXPECT_EQ(s.NextHintPrice(25, true), 0);
}

// The same pours from the same level give the same boards, whatever was played before.
TEST(PlaySession, TheSolverPlaysTheSessionToItsWin) {
    PlaySession s;
    s.Load(Crossed());
    LevelSolver solver;
    const LevelSolver::Result r = solver.Solve(s.board());
    ASSERT_TRUE(r.solved());
    EXPECT_EQ(r.moves.size(), 3u);
    for (const LevelSolver::Move& m : r.moves) {
        ASSERT_EQ(solver.NextMove(s.board()), m);
        ASSERT_TRUE(s.BeginPour(m.from, m.to));
        s.EndPour(m.from);
    }
    EXPECT_TRUE(s.IsWon());
}

}  // namespace
