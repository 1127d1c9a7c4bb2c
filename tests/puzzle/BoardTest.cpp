// The board value type: its pours are the tube rule's, water is conserved, a pour and its undo are
// inverse, and the legal pours are exactly those the rule allows; checked over many random boards.
// (Conservation holds for boards whose water lies together at the bottom of each tube, as every level
// and every pour leaves them; the rule's walk past a gap below water does not keep it.)
#include <gtest/gtest.h>

#include <vector>

#include "puzzle/Board.h"
#include "puzzle/LevelSolver.h"
#include "puzzle/Rng.h"

namespace {

constexpr int N = -1;

// A random board of 2 to 9 tubes: water settled at the bottom of each tube (as play leaves it), in up
// to 5 colours, in any amounts; sometimes a gap below water, as a hand-made level may have.
Board RandomBoard(Rng& rng, bool gaps) {
    std::vector<Board::Tube> tubes(static_cast<size_t>(rng.Range(2, 10)), Board::Tube{N, N, N, N});
    for (Board::Tube& t : tubes) {
        const int water = rng.Range(0, 5);
        for (int k = 4 - water; k < 4; ++k) t[k] = rng.Range(0, 5);
        if (gaps && water > 0 && water < 4 && rng.Range(0, 4) == 0) std::swap(t[4 - water], t[0]);
    }
    return Board(std::move(tubes));
}

std::vector<int> CountsOf(const Board& b) {
    std::vector<int> counts(5, 0);
    for (const Board::Tube& t : b.tubes())
        for (int c : t)
            if (c >= 0) ++counts[c];
    return counts;
}

TEST(Board, PoursConserveWaterAndUndoIsTheirInverse) {
    Rng rng(2027);
    int pours = 0;
    for (int round = 0; round < 3000; ++round) {
        const Board start = RandomBoard(rng, false);
        Board b = start;
        std::vector<History> done;
        // A random walk of legal pours, then every one taken back, newest first.
        for (int step = 0; step < 12; ++step) {
            const std::vector<Board::Move> legal = b.LegalPours();
            if (legal.empty()) break;
            const Board::Move m = legal[static_cast<size_t>(rng.Range(0, static_cast<int>(legal.size())))];
            const Board before = b;
            const int amount = b.PourableAmount(m.from, m.to);
            const std::optional<History> h = b.Pour(m.from, m.to);
            ASSERT_TRUE(h);
            ++pours;
            EXPECT_EQ(static_cast<int>(h->giver.size()), amount);
            EXPECT_EQ(b.Units(), before.Units());
            EXPECT_EQ(CountsOf(b), CountsOf(before));
            // The same pour on plain slots with the tube rule gives the same board.
            LevelSolver::Board plain = before;
            EXPECT_EQ(LevelSolver::Apply(plain, {m.from, m.to}), amount);
            EXPECT_EQ(plain, b.tubes());
            Board undone = b;
            undone.Undo(*h);
            EXPECT_EQ(undone, before);
            done.push_back(*h);
        }
        for (auto it = done.rbegin(); it != done.rend(); ++it) b.Undo(*it);
        EXPECT_EQ(b, start);
    }
    EXPECT_GT(pours, 10000);
}

TEST(Board, LegalPoursAreExactlyThoseTheRuleAllows) {
    Rng rng(7);
    for (int round = 0; round < 2000; ++round) {
        Board b = RandomBoard(rng, true);
        const std::vector<Board::Move> legal = b.LegalPours();
        size_t found = 0;
        for (int i = 0; i < b.size(); ++i)
            for (int j = 0; j < b.size(); ++j) {
                const bool allowed = i != j && TubeRules::PourableAmount(b.tube(i), b.tube(j)) > 0;
                EXPECT_EQ(b.PourableAmount(i, j) > 0, allowed);
                if (allowed) {
                    ASSERT_LT(found, legal.size());
                    EXPECT_EQ(legal[found], (Board::Move{i, j}));
                    ++found;
                }
            }
        EXPECT_EQ(found, legal.size());
        EXPECT_EQ(b.IsWon(), LevelSolver::IsWon(b.tubes()));
        // No pour: nothing changes and nothing is recorded.
        const Board before = b;
        EXPECT_FALSE(b.Pour(0, 0));
        EXPECT_FALSE(b.Pour(-1, 0));
        EXPECT_FALSE(b.Pour(0, b.size()));
        EXPECT_EQ(b, before);
    }
}

TEST(Board, ARecordNamesTheSlotsAsRewindTakesThemBack) {
    // Tube 0: slots 1 and 2 red over blue; tube 3: two free slots over red.
    Board b(std::vector<Board::Tube>{{N, 0, 0, 1}, {1, 1, 1, N}, {N, N, N, N}, {N, N, 0, 0}});
    const std::optional<History> h = b.Pour(0, 3);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->colorID, 0);
    EXPECT_EQ(h->giver, (std::vector<Vector2Int>{{0, 1}, {0, 2}}));
    EXPECT_EQ(h->receiver, (std::vector<Vector2Int>{{3, 0}, {3, 1}}));
    EXPECT_EQ(b.tube(0), (Board::Tube{N, N, N, 1}));
    EXPECT_EQ(b.tube(3), (Board::Tube{0, 0, 0, 0}));
    EXPECT_EQ(b.AddTube(), 4);
    EXPECT_EQ(b.tube(4), (Board::Tube{N, N, N, N}));
}

TEST(Board, ALevelLaysOutAsTheLevelRulesSay) {
    LevelData level{2, 1, {{0, {0, 3}}, {1, {0, 3}}, {1, {7, 0}}, {1, {1, 2}}}};
    const Board b = Board::FromLevel(level);
    EXPECT_EQ(b.tubes(), (std::vector<Board::Tube>{{N, N, N, 0}, {N, N, 1, N}, {N, N, N, N}}));
    level.tubeCount = 1000;
    EXPECT_EQ(Board::FromLevel(level).size(), 64);
}

}  // namespace
