// How hard a level is for a player: D = optimal pours + weight x T, where T is the expected number of
// dead-end notices ("this board can no longer be won") that a model player meets. The model player
// looks a few pours ahead with the solver's lower bound and rewinds on every notice; T is exact over the
// positions it can reach. The graded generator aims at D, and check-levels reports it.
#pragma once
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include "puzzle/LevelData.h"
#include "puzzle/LevelSolver.h"

class Difficulty {
public:
    // The model player and the weight of its dead ends: parameters that real play data (finishes,
    // rewinds, extra tubes) can later refit.
    struct Options {
        // Pours the player weighs at once: with 2 it prefers the pour after which the lower bound can get
        // lowest within one more pour (ties at random); with 1 only the pour itself counts.
        int lookahead = 2;
        double deadEndWeight = 10;
        // Positions the measure may store (the model player's, those it looks at and those searched to
        // answer dead-end questions) before it gives up on a level.
        size_t maxPositions = 1'500'000;
    };

    struct Result {
        bool ok = false;
        int optimalPours = -1;
        double deadEnds = 0;   // T: expected dead-end notices on the way to the win
        double score = 0;      // D
        size_t visited = 0;    // positions the model player can reach
        size_t positions = 0;  // positions stored in all
        bool above = false;    // given up: D is above the ceiling
        std::string error;     // when not ok
    };

    Difficulty();
    explicit Difficulty(const Options& options);
    ~Difficulty();
    Difficulty(const Difficulty&) = delete;
    Difficulty& operator=(const Difficulty&) = delete;

    // Measures a board known to be solvable in `optimalPours` pours (the solver's answer). With a
    // `ceiling`, a board whose D is sure to exceed it is given up as soon as that is sure (`above`).
    Result Measure(const LevelSolver::Board& board, int optimalPours, double ceiling = HUGE_VAL);
    // Solves the level with `solver` first; an unsolvable level is not ok.
    Result Measure(const LevelData& level, LevelSolver& solver);

    // The solver's lower bound on the pours still needed from `board` (0 on a won board); the model
    // player weighs its pours by it. -1 for a board the measure cannot read.
    static int LowerBound(const LevelSolver::Board& board);

    static double Score(int optimalPours, double deadEnds, double weight) {
        return optimalPours + weight * deadEnds;
    }
    const Options& options() const { return options_; }

private:
    struct Graph;
    Options options_;
    std::unique_ptr<Graph> graph_;
};
