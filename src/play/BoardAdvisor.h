// Answers questions about a board off the main thread: can it still be won, and with which first pour
// of an optimal solution. One question at a time on the game's shared worker pool, one solver; each
// answer comes back on the main thread through the main-thread queue, in the order asked.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/services/WorkerPool.h"
#include "puzzle/Board.h"
#include "puzzle/LevelSolver.h"

class BoardAdvisor {
public:
    // A search stops here and gives up rather than keep the answer waiting (about 20 ms of work).
    static constexpr size_t kMaxStates = 250'000;

    enum class Kind {
        Won,       // nothing left to do
        Winnable,  // `firstPour` starts an optimal solution of `pours` pours
        DeadEnd,   // every reachable board was seen and none is won
        Unknown,   // the search gave up, or the board is beyond the solver
    };
    struct Advice {
        uint64_t generation = 0;  // the caller's board generation, handed back unchanged
        Kind kind = Kind::Unknown;
        std::optional<LevelSolver::Move> firstPour;
        int pours = -1;            // fewest pours from this board, when winnable
        bool noLegalPour = false;  // not a single pour is possible
        size_t states = 0;
        double milliseconds = 0;
        std::string error;  // why the answer is Unknown
    };

    explicit BoardAdvisor(size_t maxStates = kMaxStates);
    ~BoardAdvisor();
    BoardAdvisor(const BoardAdvisor&) = delete;
    BoardAdvisor& operator=(const BoardAdvisor&) = delete;

    // Queues the question; `done` runs later on the main thread (at the frame's queue drain) with the
    // answer.
    void Ask(Board board, uint64_t generation, std::function<void(const Advice&)> done);
    void Ask(LevelSolver::Board board, uint64_t generation, std::function<void(const Advice&)> done) {
        Ask(Board(std::move(board)), generation, std::move(done));
    }
    // Questions asked and not yet answered (their answers have not yet run on the main thread).
    int pending() const { return pending_->load(); }
    // While held, questions wait at the worker before they are worked on (tests use this to keep an
    // answer in flight while the board changes).
    void Hold(bool held);

    // The same answer, worked out here and now with `solver` (the worker, tools and benchmarks).
    static Advice Work(LevelSolver& solver, const Board& board);
    static Advice Work(LevelSolver& solver, const LevelSolver::Board& board) {
        return Work(solver, Board(board));
    }
    // True when at least one pour is possible on `board`.
    static bool AnyPour(const Board& board) { return !board.LegalPours().empty(); }
    static bool AnyPour(const LevelSolver::Board& board) { return AnyPour(Board(board)); }

private:
    // False when the advisor is stopping and the question should end unanswered.
    bool waitWhileHeld();

    LevelSolver solver_;  // used only by the worker thread
    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    bool held_ = false;
    bool stopping_ = false;
    std::atomic<bool> stop_{false};  // tells a search under way to give up (the advisor is going)
    // Shared with the answers in the queue, which may be drained after the advisor is gone.
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
    // One question at a time, in the order asked, on the game's shared pool: last member, stopped
    // (its running question waited for) first.
    WorkerPool::Lane worker_{WorkerPool::Shared(), WorkerPool::Priority::Normal};
};
