// The board advisor: one solve per question, one at a time on a lane of the shared pool, so answers
// arrive in the order asked and the solver's tables are never used by two threads at once.
#include "play/BoardAdvisor.h"

#include <chrono>
#include <utility>

#include "engine/MainThread.h"

BoardAdvisor::BoardAdvisor(size_t maxStates) : solver_(maxStates) {
    solver_.SetStopFlag(&stop_);
}

BoardAdvisor::~BoardAdvisor() {
    {
        // A held or queued question must not keep the worker from stopping: it ends unanswered.
        std::lock_guard<std::mutex> lock(holdMutex_);
        stopping_ = true;
    }
    stop_ = true;  // so the scene never waits long for a search it no longer wants
    holdChanged_.notify_all();
    worker_.Shutdown();
}

void BoardAdvisor::Hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        held_ = held;
    }
    holdChanged_.notify_all();
}

bool BoardAdvisor::waitWhileHeld() {
    std::unique_lock<std::mutex> lock(holdMutex_);
    holdChanged_.wait(lock, [this] { return !held_ || stopping_; });
    return !stopping_;
}

BoardAdvisor::Advice BoardAdvisor::Work(LevelSolver& solver, const Board& board) {
    const auto start = std::chrono::steady_clock::now();
    Advice a;
    if (board.IsWon()) {
        a.kind = Kind::Won;
        return a;
    }
    a.noLegalPour = !AnyPour(board);
    LevelSolver::Result r = solver.Solve(board);
    a.states = r.states;
    switch (r.outcome) {
        case LevelSolver::Outcome::Solved:
            a.kind = Kind::Winnable;
            a.pours = static_cast<int>(r.moves.size());
            if (!r.moves.empty()) a.firstPour = r.moves.front();
            break;
        case LevelSolver::Outcome::Unsolvable:
            a.kind = Kind::DeadEnd;
            break;
        default:
            a.kind = Kind::Unknown;
            a.error = r.error;
            break;
    }
    a.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return a;
}

void BoardAdvisor::Ask(Board board, uint64_t generation, std::function<void(const Advice&)> done) {
    ++*pending_;
    worker_.Post(
        [this, board = std::move(board), generation, done = std::move(done), pending = pending_]() mutable {
            if (!waitWhileHeld()) return;
            Advice a = Work(solver_, board);
            a.generation = generation;
            MainThread::Post([a = std::move(a), done = std::move(done), pending = std::move(pending)] {
                --*pending;
                if (done) done(a);
            });
        });
}
