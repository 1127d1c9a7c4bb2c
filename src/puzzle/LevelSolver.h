// Optimal solver for levels and arbitrary boards: fewest pours by A* over canonical (tube-sorted)
// states, with the game's own pour rule. Used by the generator's check, the level checker, the
// `solve` command and autoplay. Proves a board unsolvable by exhausting every reachable state.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/LevelData.h"

class LevelSolver {
public:
    // One tube: four slots, index 0 at the top; a colour id, or -1 for no water.
    using Tube = std::array<int, 4>;
    // The tubes of a board as plain data; a puzzle Board (Board.h) is read as its tubes, so every
    // question here can be asked about one.
    using Board = std::vector<Tube>;

    struct Move {
        int from = 0;
        int to = 0;
        bool operator==(const Move&) const = default;
    };

    enum class Outcome {
        Solved,      // `moves` is an optimal solution (empty when the board is already won)
        Unsolvable,  // every reachable state was visited and none is won
        GaveUp,      // the state limit was reached before an answer
        Invalid,     // the board cannot be searched (too many tubes or colours, bad record)
    };

    struct Result {
        Outcome outcome = Outcome::Invalid;
        std::vector<Move> moves;  // in the board's own tube numbers
        size_t states = 0;        // distinct states stored by the search
        std::string error;        // for Invalid and GaveUp
        bool solved() const { return outcome == Outcome::Solved; }
    };

    static constexpr int kMaxTubes = 16;
    static constexpr int kMaxColors = 15;
    static constexpr size_t kDefaultMaxStates = 6'000'000;

    explicit LevelSolver(size_t maxStates = kDefaultMaxStates);
    ~LevelSolver();
    LevelSolver(const LevelSolver&) = delete;
    LevelSolver& operator=(const LevelSolver&) = delete;

    Result Solve(const Board& board);
    Result Solve(const LevelData& level);
    // The first pour of an optimal solution from `board`; none when the board is won, cannot be won,
    // or the search gave up.
    std::optional<Move> NextMove(const Board& board);
    // A flag another thread may raise to end a running search early: it then gives up ("stopped").
    // The flag must outlive every Solve that runs while it is set here.
    void SetStopFlag(const std::atomic<bool>* flag);

    // The level's starting board: tube_count + empty tubes with every unit in its slot. False (and
    // `error` set) when the level rules find it cannot be laid out (a tube count outside 1 to 64, a
    // unit in a tube or slot that does not exist, two units in one slot).
    static bool BoardFromLevel(const LevelData& level, Board& board, std::string* error = nullptr);
    // Won: every tube holds no water or is complete.
    static bool IsWon(const Board& board);
    // Carries out a pour on the board with the game's rule; returns the amount moved (0: illegal).
    static int Apply(Board& board, const Move& move);

private:
    struct Search;
    std::unique_ptr<Search> search_;
};
