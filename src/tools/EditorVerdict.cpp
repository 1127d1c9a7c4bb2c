// Editor verdict: one worker thread with one solver, fed the newest board only.
#include "tools/EditorVerdict.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/MainThread.h"
#include "engine/Text.h"
#include "engine/services/WorkerPool.h"
#include "tools/LevelEditor.h"

struct EditorVerdict::Worker {
    struct Job {
        uint64_t generation = 0;
        LevelSolver::Board board;
    };
    std::mutex mutex;
    std::optional<Job> pending;  // the newest board not yet taken by the worker
    bool running = false;        // a drain job is queued or running
    bool closing = false;        // the editor is going: take no more boards
    std::atomic<bool> stop{false};
    LevelSolver solver{kMaxStates};  // used by the worker thread only
    WorkerPool pool{1};              // last: stopped and joined before the rest goes

    Worker() { solver.SetStopFlag(&stop); }

    // Worker thread: solves the newest board until none is waiting, handing each answer to the main
    // thread. A search stopped for a newer board sends nothing.
    void Drain(Handle<EditorVerdict> owner) {
        for (;;) {
            Job job;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!pending || closing) {
                    running = false;
                    return;
                }
                job = std::move(*pending);
                pending.reset();
                stop.store(false);
            }
            LevelSolver::Result result = solver.Solve(job.board);
            if (stop.load()) continue;
            MainThread::Post([owner, generation = job.generation, result = std::move(result)] {
                if (EditorVerdict* v = owner.get()) v->Receive(generation, result);
            });
        }
    }
};

EditorVerdict::EditorVerdict() : worker_(std::make_unique<Worker>()) {}

EditorVerdict::~EditorVerdict() {
    StopWorker();
}

void EditorVerdict::OnDestroy() {
    StopWorker();
}

void EditorVerdict::StopWorker() {
    if (!worker_) return;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->closing = true;
        worker_->pending.reset();
        worker_->stop.store(true);
    }
    worker_->pool.Shutdown();
}

const std::string& EditorVerdict::shown() const {
    return line_;
}

void EditorVerdict::Update() {
    const LevelEditor* editor = LevelEditor::instance();
    if (!editor) return;
    const bool complete = editor->readyToCheck();
    LevelData now = complete ? editor->CurrentLevel() : LevelData{};
    if (seenAny_ && complete == seenComplete_ && now == seen_) return;
    seenAny_ = true;
    seenComplete_ = complete;
    seen_ = std::move(now);
    if (complete)
        Ask(seen_);
    else
        Forget();
}

void EditorVerdict::Ask(const LevelData& level) {
    ++generation_;
    pours_ = -1;
    LevelSolver::Board board;
    std::string error;
    if (!LevelSolver::BoardFromLevel(level, board, &error)) {
        Show(State::Unknown, "cannot check: " + error);
        return;
    }
    Show(State::Checking, "checking...");
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->pending = Worker::Job{generation_, std::move(board)};
        if (worker_->running)
            worker_->stop.store(true);  // the running search is about an older board
        else
            post = worker_->running = true;
    }
    if (post)
        worker_->pool.Post([w = worker_.get(), owner = Handle<EditorVerdict>(this)] { w->Drain(owner); });
}

void EditorVerdict::Forget() {
    ++generation_;
    pours_ = -1;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->pending.reset();
        if (worker_->running) worker_->stop.store(true);
    }
    Show(State::Incomplete, "place every unit to check");
}

void EditorVerdict::Receive(uint64_t generation, const LevelSolver::Result& result) {
    if (generation != generation_) return;  // about a board that has changed since
    switch (result.outcome) {
        case LevelSolver::Outcome::Solved: {
            pours_ = static_cast<int>(result.moves.size());
            Show(State::Solvable, pours_ == 1 ? std::string("solvable in 1 pour")
                                              : "solvable in " + std::to_string(pours_) + " pours");
            break;
        }
        case LevelSolver::Outcome::Unsolvable:
            Show(State::Unsolvable, "unsolvable");
            break;
        case LevelSolver::Outcome::GaveUp:
            Show(State::Unknown, "too hard to check");
            break;
        case LevelSolver::Outcome::Invalid:
            Show(State::Unknown, "cannot check: " + result.error);
            break;
    }
}

void EditorVerdict::Show(State state, const std::string& line) {
    state_ = state;
    line_ = line;
    if (!text) return;
    text->text = line;
    text->color = state == State::Solvable     ? solvableColor
                  : state == State::Unsolvable ? unsolvableColor
                                               : plainColor;
}
