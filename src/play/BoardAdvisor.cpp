// The board advisor: one solve per question on a single worker, so answers arrive in the order asked
// and the solver's tables are never shared between threads.
#include "play/BoardAdvisor.h"

#include <chrono>
#include <utility>

#include "engine/MainThread.h"
#include "puzzle/TubeRules.h"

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

bool BoardAdvisor::AnyPour(const LevelSolver::Board& board) {
    const int n = static_cast<int>(board.size());
    for (int i = 0; i < n; ++i) {
        const TubeStatus g = TubeRules::ComputeStatus(board[i]);
        if (g.topLevel == 0) continue;
        for (int j = 0; j < n; ++j)
            if (j != i && TubeRules::PourableAmount(g, TubeRules::ComputeStatus(board[j])) > 0) return true;
    }
    return false;
}

BoardAdvisor::Advice BoardAdvisor::Work(LevelSolver& solver, const LevelSolver::Board& board) {
    const auto start = std::chrono::steady_clock::now();
    Advice a;
    if (LevelSolver::IsWon(board)) {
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

void BoardAdvisor::Ask(LevelSolver::Board board, uint64_t generation,
                       std::function<void(const Advice&)> done) {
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
