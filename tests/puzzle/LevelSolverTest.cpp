// The optimal solver: known small levels, unsolvable ones, pours of part of a run, answers in the
// board's own tube numbers, and optimal counts cross-checked against a plain breadth-first search.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <random>

#include "puzzle/LevelSolver.h"
#include "puzzle/TubeRules.h"

namespace {

using Board = LevelSolver::Board;
// A slot without water. Boards list a tube's slots from the top, so {N, N, N, 0} is one unit lying
// on the bottom.
constexpr int N = -1;

// Fewest pours by breadth-first search over raw boards (no canonical form, no pruning, no estimate);
// -1 when no won board is reachable.
int PlainBfs(const Board& start, bool allowPartial = true) {
    // Maps a board to its distance in pours and serves as the visited set as well, which is what
    // ends the search. Boards that differ only in tube order count as different here.
    std::map<Board, int> seen{{start, 0}};
    std::queue<Board> open;
    open.push(start);
    while (!open.empty()) {
        const Board b = open.front();
        open.pop();
        const int d = seen[b];
        // The queue hands out boards in order of distance, so the first won board taken from it
        // has the fewest pours.
        if (LevelSolver::IsWon(b)) return d;
        for (int i = 0; i < static_cast<int>(b.size()); ++i)
            for (int j = 0; j < static_cast<int>(b.size()); ++j) {
                if (i == j) continue;
                Board next = b;
                // Read before Apply changes the giver, because the check below needs the length of
                // the run as it was.
                const int run = TubeRules::ComputeStatus(next[i]).topLevel;
                const int amount = LevelSolver::Apply(next, {i, j});
                // With allowPartial off, a pour must move the whole top run: three units over one
                // free slot would move 1, less than 3, and is dropped.
                if (amount == 0 || (!allowPartial && amount < run)) continue;
                // emplace does nothing for a known board, so its first and shortest distance stays
                // and it is not queued again.
                if (seen.emplace(next, d + 1).second) open.push(next);
            }
    }
    return -1;
}

// Replays `moves` on `board`; true when every pour is legal and the board ends won.
bool Replays(Board board, const std::vector<LevelSolver::Move>& moves) {
    // Works on its own copy of the board. A pour of zero units counts as illegal, so a solution
    // padded with empty moves fails.
    for (const auto& m : moves)
        if (LevelSolver::Apply(board, m) == 0) return false;
    return LevelSolver::IsWon(board);
}

// Shuffles four units of each colour, settles how many units each tube gets, then deals the units
// out in shuffled order. Every colour can therefore fill exactly one tube, though the result need
// not be solvable.
Board RandomBoard(std::mt19937& rng, int colors, int spare, bool fullTubes) {
    std::vector<int> units;
    for (int c = 0; c < colors; ++c) units.insert(units.end(), 4, c);
    std::shuffle(units.begin(), units.end(), rng);
    const int tubes = colors + spare;
    Board b(tubes, {N, N, N, N});
    std::vector<int> height(tubes, 0);
    if (fullTubes) {
        // The first `colors` tubes are full and the spare ones stay empty, as in a dealt level.
        std::fill(height.begin(), height.begin() + colors, 4);
    } else {
        for (size_t u = 0; u < units.size(); ++u) {
            int t;
            // Draws again until a tube with room comes up. This ends because there are 4 * colors
            // units and at least that many slots.
            do t = static_cast<int>(rng() % tubes);
            while (height[t] == 4);
            ++height[t];
        }
    }
    size_t next = 0;
    // Fills from the bottom: a height of 2 uses slots 3 and 2 and leaves 0 and 1 free, so no water
    // lies over a gap.
    for (int t = 0; t < tubes; ++t)
        for (int k = 0; k < height[t]; ++k) b[t][3 - k] = units[next++];
    return b;
}

}  // namespace

TEST(LevelSolver, SolvesHandMadeLevelsOptimally) {
    struct Case {
        const char* name;
        Board board;
        int pours;
    };
    // "Same colour on top" takes three pours: the two 0s go into the spare tube, the two 1s onto
    // the first tube, and the remaining 0s onto the spare one.
    const std::vector<Case> cases = {
        {"already won", {{0, 0, 0, 0}, {N, N, N, N}, {1, 1, 1, 1}}, 0},
        {"one pour", {{N, N, N, 0}, {N, 0, 0, 0}}, 1},
        {"tutorial", {{0, 1, 1, 1}, {N, 0, 0, 0}, {N, N, N, 1}}, 2},
        {"same colour on top", {{0, 0, 1, 1}, {1, 1, 0, 0}, {N, N, N, N}}, 3},
        {"swap through a spare", {{0, 1, 1, 1}, {1, 0, 0, 0}, {N, N, N, N}}, 3},
        {"colour ids need not be small", {{40, 7, 7, 7}, {N, 40, 40, 40}, {N, N, N, 7}}, 2},
    };
    LevelSolver solver;
    // One solver serves all the cases, so an answer must not depend on the board solved before it.
    // The hand-written count is checked against the plain search too.
    for (const auto& c : cases) {
        const auto r = solver.Solve(c.board);
        ASSERT_TRUE(r.solved()) << c.name;
        EXPECT_EQ(static_cast<int>(r.moves.size()), c.pours) << c.name;
        EXPECT_TRUE(Replays(c.board, r.moves)) << c.name;
        EXPECT_EQ(PlainBfs(c.board), c.pours) << c.name;
    }
}

TEST(LevelSolver, ProvesUnsolvableLevelsUnsolvable) {
    const std::vector<Board> boards = {
        {{0, 1, 0, 1}, {1, 0, 1, 0}},                              // full, nothing can move
        {{2, 0, 2, 1}, {2, 0, 1, 1}, {0, 2, 0, 1}, {N, N, N, N}},  // moves exist, no way out
        {{0, 0, 0, N}, {N, N, N, N}},                              // three units cannot fill a tube
    };
    LevelSolver solver;
    for (const auto& b : boards) {
        // The plain search confirms first that the board really has no way out, so a wrong test
        // board stops the test instead of blaming the solver.
        ASSERT_EQ(PlainBfs(b), -1);
        const auto r = solver.Solve(b);
        EXPECT_EQ(r.outcome, LevelSolver::Outcome::Unsolvable);
        EXPECT_TRUE(r.moves.empty());
        // A hint needs a solution to step along, so an unsolvable board gets none.
        EXPECT_FALSE(solver.NextMove(b).has_value());
    }
}

TEST(LevelSolver, PoursPartOfARunWhenOnlyThatWins) {
    // Without pouring part of a top run into a tube that has less room this cannot be won.
    const Board board = {{1, 1, 0, 0}, {N, N, N, 0}, {0, 1, 2, 2}, {N, 1, 2, 2}};
    // Shows that the board fits the test: with whole runs only, no won board can be reached, while
    // the full rule needs 7 pours.
    ASSERT_EQ(PlainBfs(board, /*allowPartial=*/false), -1);
    LevelSolver solver;
    const auto r = solver.Solve(board);
    ASSERT_TRUE(r.solved());
    EXPECT_EQ(r.moves.size(), 7u);
    EXPECT_EQ(PlainBfs(board), 7);
    EXPECT_TRUE(Replays(board, r.moves));
}

TEST(LevelSolver, AnswersInTheBoardsOwnTubeNumbers) {
    // The same level with its tubes listed in another order gives the same count, and each answer
    // replays on its own board.
    const Board a = {{0, 1, 2, 0}, {2, 1, 0, 1}, {N, N, N, N}, {1, 2, 0, 2}, {N, N, N, N}};
    // Tube 0 of `a` is tube 4 of `b`, so a move list in any other numbering than the board's own
    // would fail the replay.
    const Board b = {a[4], a[3], a[1], a[2], a[0]};
    LevelSolver solver;
    const auto ra = solver.Solve(a);
    const auto rb = solver.Solve(b);
    ASSERT_TRUE(ra.solved() && rb.solved());
    // Only the counts are compared, since the moves name different tubes and there may be more
    // than one shortest solution.
    EXPECT_EQ(ra.moves.size(), rb.moves.size());
    EXPECT_TRUE(Replays(a, ra.moves));
    EXPECT_TRUE(Replays(b, rb.moves));
}

TEST(LevelSolver, NextMoveStepsAlongAnOptimalSolution) {
    Board board = {{0, 1, 2, 0}, {2, 1, 0, 1}, {N, N, N, N}, {1, 2, 0, 2}, {N, N, N, N}};
    LevelSolver solver;
    int left = static_cast<int>(solver.Solve(board).moves.size());
    ASSERT_GT(left, 0);
    while (!LevelSolver::IsWon(board)) {
        const auto move = solver.NextMove(board);
        ASSERT_TRUE(move.has_value());
        ASSERT_GT(LevelSolver::Apply(board, *move), 0);
        --left;
        // Each hint must bring the optimum down by exactly one. A legal pour that leads sideways
        // would leave the count as it was or raise it.
        EXPECT_EQ(static_cast<int>(solver.Solve(board).moves.size()), left);
    }
    EXPECT_EQ(left, 0);
    // A won board has no next move either, so an empty answer alone does not tell won from
    // unsolvable.
    EXPECT_FALSE(solver.NextMove(board).has_value());
}

TEST(LevelSolver, MatchesPlainSearchOnRandomSmallLevels) {
    // The engine's numbers are fixed by the standard but the way std::shuffle uses them is not, so
    // the boards may differ between standard libraries. The counts at the end are loose bounds.
    std::mt19937 rng(20210);
    LevelSolver solver;
    int solvable = 0, unsolvable = 0;
    for (int i = 0; i < 300; ++i) {
        const int colors = 2 + static_cast<int>(rng() % 3);  // 2..4
        const int spare = 1 + static_cast<int>(rng() % 2);   // 1..2
        // Even cases start with full colour tubes and empty spares, odd ones with the water
        // scattered over all the tubes.
        const Board board = RandomBoard(rng, colors, spare, /*fullTubes=*/i % 2 == 0);
        const int expected = PlainBfs(board);
        const auto r = solver.Solve(board);
        if (expected < 0) {
            ++unsolvable;
            // The solver has to prove that there is no solution. Giving up would fail here.
            EXPECT_EQ(r.outcome, LevelSolver::Outcome::Unsolvable) << "case " << i;
        } else {
            ++solvable;
            ASSERT_TRUE(r.solved()) << "case " << i;
            EXPECT_EQ(static_cast<int>(r.moves.size()), expected) << "case " << i;
            EXPECT_TRUE(Replays(board, r.moves)) << "case " << i;
        }
    }
    // Guards the sample itself: without boards of both kinds the loop could pass while testing
    // only half of the solver's answers.
    EXPECT_GT(solvable, 100);
    EXPECT_GT(unsolvable, 0);
}

TEST(LevelSolver, HandlesWaterOverAGapAsTheGameRuleDoes) {
    // Malformed boards (water over a free slot) still follow the tube rule; the answer matches a
    // plain search.
    const std::vector<Board> boards = {
        {{0, N, 0, 0}, {N, N, N, 0}, {N, N, N, N}},
        {{1, N, 0, 0}, {N, 0, 1, 1}, {N, N, 0, 1}, {N, N, N, N}},
    };
    LevelSolver solver;
    for (const auto& b : boards) {
        // The expected answer is not written by hand. The plain search pours through the same
        // Apply, so it treats the gap by the same rule.
        const int expected = PlainBfs(b);
        const auto r = solver.Solve(b);
        if (expected < 0) {
            EXPECT_EQ(r.outcome, LevelSolver::Outcome::Unsolvable);
        } else {
            ASSERT_TRUE(r.solved());
            EXPECT_EQ(static_cast<int>(r.moves.size()), expected);
        }
    }
}

TEST(LevelSolver, RefusesBoardsBeyondItsLimits) {
    LevelSolver solver;
    EXPECT_EQ(solver.Solve(Board(17, {N, N, N, N})).outcome, LevelSolver::Outcome::Invalid);
    Board many;
    // Sixteen complete tubes in sixteen colours leave nothing to sort, yet the board is refused,
    // and the result must say why.
    for (int c = 0; c < 16; ++c) many.push_back({c, c, c, c});
    const auto r = solver.Solve(many);
    EXPECT_EQ(r.outcome, LevelSolver::Outcome::Invalid);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(solver.Solve(Board{}).outcome, LevelSolver::Outcome::Invalid);

    LevelSolver tiny(10);  // a state limit gives up instead of answering wrongly
    // The board of the hint test, which has a solution, so GaveUp can only come from the limit of
    // 10 states.
    const auto g = tiny.Solve(Board{{0, 1, 2, 0}, {2, 1, 0, 1}, {N, N, N, N}, {1, 2, 0, 2}, {N, N, N, N}});
    EXPECT_EQ(g.outcome, LevelSolver::Outcome::GaveUp);
}

TEST(LevelSolver, BuildsTheStartingBoardOfALevel) {
    // Two colour tubes and one empty one make three tubes. A unit is its colour followed by tube
    // and slot. The colours are not complete here, and the board is built all the same.
    LevelData level{2, 1, {{0, {0, 3}}, {1, {1, 0}}, {0, {1, 1}}}};
    Board board;
    std::string error;
    ASSERT_TRUE(LevelSolver::BoardFromLevel(level, board, &error)) << error;
    EXPECT_EQ(board, (Board{{N, N, N, 0}, {1, 0, N, N}, {N, N, N, N}}));

    struct Bad {
        LevelData level;
        const char* fragment;
    };
    // Tube 3 is the first number past the three tubes 0 to 2, and slot 4 the first past slots 0 to
    // 3.
    const std::vector<Bad> bad = {
        {{2, 1, {{0, {3, 0}}}}, "no such tube"},
        {{2, 1, {{0, {-1, 0}}}}, "no such tube"},
        {{2, 1, {{0, {0, 4}}}}, "no such slot"},
        {{2, 1, {{0, {0, 1}}, {1, {0, 1}}}}, "already holds water"},
        {{2, 1, {{-2, {0, 1}}}}, "negative colour"},
        {{0, 0, {}}, "no tubes"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(LevelSolver::BoardFromLevel(b.level, board, &error));
        EXPECT_NE(error.find(b.fragment), std::string::npos) << error;
    }
}
