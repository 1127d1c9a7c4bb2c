// The difficulty measure against a plain model player written out here over whole boards (every pour
// tried, dead ends asked of the optimal solver, expectations by recursion), its indifference to tube
// order and colour names, and the boards it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "puzzle/Difficulty.h"
#include "puzzle/Rng.h"
#include "puzzle/TubeRules.h"

namespace {

using Board = LevelSolver::Board;

Board Canon(Board b) {
    std::sort(b.begin(), b.end());
    return b;
}

// The model player as the measure describes it, the slow and obvious way.
struct ReferencePlayer {
    int lookahead = 2;
    LevelSolver solver;
    std::map<Board, bool> solvable;
    std::map<Board, double> expected;
    std::set<Board> open;  // on the recursion's way: a cycle, which this reference does not handle
    bool cycled = false;

    std::vector<Board> Next(const Board& b) {
        std::vector<Board> out;
        const Board here = Canon(b);
        for (int i = 0; i < static_cast<int>(b.size()); ++i)
            for (int j = 0; j < static_cast<int>(b.size()); ++j) {
                Board c = b;
                if (i == j || LevelSolver::Apply(c, {i, j}) == 0) continue;
                c = Canon(c);
                if (c != here && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
            }
        return out;
    }
    bool Solvable(const Board& b) {
        auto it = solvable.find(b);
        if (it != solvable.end()) return it->second;
        return solvable[b] = LevelSolver::IsWon(b) || solver.Solve(b).solved();
    }
    int Least(const Board& b, int depth) {
        int best = Difficulty::LowerBound(b);
        if (depth > 0)
            for (const Board& c : Next(b)) best = std::min(best, Least(c, depth - 1));
        return best;
    }
    double Expected(const Board& b) {
        if (LevelSolver::IsWon(b)) return 0;
        if (auto it = expected.find(b); it != expected.end()) return it->second;
        if (!open.insert(b).second) {
            cycled = true;
            return 0;
        }
        std::map<int, std::vector<Board>> groups;
        for (const Board& c : Next(b)) groups[Least(c, lookahead - 1)].push_back(c);
        double value = 0;
        for (const auto& [score, members] : groups) {
            std::vector<Board> live;
            int dead = 0;
            for (const Board& c : members) {
                if (Solvable(c))
                    live.push_back(c);
                else
                    ++dead;
            }
            if (live.empty()) {
                value += dead;
                continue;
            }
            value += static_cast<double>(dead) / (live.size() + 1);
            double sum = 0;
            for (const Board& c : live) sum += Expected(c);
            value += sum / live.size();
            break;
        }
        open.erase(b);
        return expected[b] = value;
    }
};

Board Deal(Rng& rng, int colors, int empty) {
    while (true) {
        std::vector<int> units;
        for (int c = 0; c < colors; ++c) units.insert(units.end(), 4, c);
        for (int k = static_cast<int>(units.size()) - 1; k > 0; --k)
            std::swap(units[k], units[rng.Range(0, k + 1)]);
        Board b(colors + empty, LevelSolver::Tube{-1, -1, -1, -1});
        for (int p = 0; p < colors; ++p)
            for (int j = 0; j < 4; ++j) b[p][j] = units[4 * p + j];
        if (std::none_of(b.begin(), b.begin() + colors,
                         [](const auto& t) { return TubeRules::IsComplete(t); }))
            return b;
    }
}

}  // namespace

TEST(Difficulty, AgreesWithThePlainModelPlayerOnDealtBoards) {
    Rng rng(7);
    LevelSolver solver;
    int compared = 0, withDeadEnds = 0;
    for (int round = 0; round < 120; ++round) {
        const int colors = 3 + round % 4;
        const Board board = Deal(rng, colors, round % 5 == 0 ? 1 : 2);
        const LevelSolver::Result solved = solver.Solve(board);
        if (!solved.solved()) continue;
        for (int lookahead : {1, 2}) {
            ReferencePlayer ref;
            ref.lookahead = lookahead;
            const double want = ref.Expected(Canon(board));
            if (ref.cycled) continue;
            Difficulty::Options options;
            options.lookahead = lookahead;
            Difficulty meter(options);
            const Difficulty::Result got = meter.Measure(board, static_cast<int>(solved.moves.size()));
            ASSERT_TRUE(got.ok) << got.error;
            EXPECT_NEAR(got.deadEnds, want, 1e-9) << "round " << round << " lookahead " << lookahead;
            EXPECT_DOUBLE_EQ(got.score, solved.moves.size() + 10 * got.deadEnds);
            ++compared;
            withDeadEnds += want > 0;
        }
    }
    EXPECT_GE(compared, 120);
    EXPECT_GE(withDeadEnds, 10) << "the boards must include some the model player goes wrong on";
}

TEST(Difficulty, TubeOrderAndColourNamesDoNotMatter) {
    Rng rng(11);
    LevelSolver solver;
    Difficulty meter;
    for (int round = 0; round < 12; ++round) {
        const Board board = Deal(rng, 6 + round % 4, 2);
        const LevelSolver::Result solved = solver.Solve(board);
        ASSERT_TRUE(solved.solved());
        const Difficulty::Result a = meter.Measure(board, static_cast<int>(solved.moves.size()));
        Board shuffled = board;
        std::reverse(shuffled.begin(), shuffled.end());
        for (auto& t : shuffled)
            for (int& c : t)
                if (c >= 0) c = 20 - c;  // other ids, in the other order
        const Difficulty::Result b = meter.Measure(shuffled, static_cast<int>(solved.moves.size()));
        ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
        EXPECT_NEAR(a.deadEnds, b.deadEnds, 1e-9) << round;
        EXPECT_EQ(a.visited, b.visited) << round;
    }
}

TEST(Difficulty, ALevelIsSolvedFirstAndWhatCannotBeMeasuredIsRefused) {
    LevelSolver solver;
    Difficulty meter;
    LevelData won{2, 1, {}};
    for (int p = 0; p < 2; ++p)
        for (int j = 0; j < 4; ++j) won.ballDatas.push_back(BallData{p, {p, j}});
    const Difficulty::Result d = meter.Measure(won, solver);
    EXPECT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.optimalPours, 0);
    EXPECT_EQ(d.deadEnds, 0);

    const LevelData unsolvable{2,
                               0,
                               {{0, {0, 0}},
                                {1, {0, 1}},
                                {0, {0, 2}},
                                {1, {0, 3}},
                                {1, {1, 0}},
                                {0, {1, 1}},
                                {1, {1, 2}},
                                {0, {1, 3}}}};
    EXPECT_EQ(meter.Measure(unsolvable, solver).error, "unsolvable");

    EXPECT_FALSE(meter.Measure(Board(17, LevelSolver::Tube{-1, -1, -1, -1}), 0).ok);
    EXPECT_NE(meter.Measure(Board{{0, -1, 0, 0}, {0, -1, -1, -1}}, 1).error.find("free slot"),
              std::string::npos);
    EXPECT_FALSE(meter.Measure(Board{{0, 0, 0, 1}, {1, 1, 1, 0}, {-1, -1, -1, -1}}, -1).ok);
    EXPECT_EQ(Difficulty::LowerBound(Board{{0, 0, 0, 0}, {-1, -1, -1, -1}}), 0);
    // Three runs to pour off above the bottom runs, and one of the two tubes based on colour 0 to empty.
    EXPECT_EQ(Difficulty::LowerBound(Board{{0, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, -1, -1}}), 4);
}
