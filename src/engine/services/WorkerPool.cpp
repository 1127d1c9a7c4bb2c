// Worker threads for the game and its services: locked job queues by priority, joined on shutdown; and
// lanes, which run their jobs one at a time on a pool's threads.
#include "engine/services/WorkerPool.h"

#include <cstdlib>
#include <utility>

#include "engine/Platform.h"

namespace {
// The pool whose job this thread is running, and that job's priority (MakeWay's "more urgent").
thread_local WorkerPool* t_pool = nullptr;
thread_local WorkerPool::Priority t_running = WorkerPool::Priority::Low;

#ifdef __EMSCRIPTEN__
// One browser worker for everything; see Shared.
constexpr int kSharedThreads = 1;
#else
// More than the game ever runs at once (the music, the start's art, a scene read ahead, the shop's
// tiles, the solver, the daily puzzle), so on the desktop no job waits for another.
constexpr int kSharedThreads = 8;
#endif
}  // namespace

WorkerPool::WorkerPool(int threads) : most_(threads) {}

WorkerPool::~WorkerPool() {
    Shutdown();
}

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool([] {
        // DECANT_SHARED_WORKERS=1 runs the browser's one worker on the desktop (its tests do).
        const char* wanted = std::getenv("DECANT_SHARED_WORKERS");
        const int n = wanted ? std::atoi(wanted) : 0;
        return n >= 1 && n <= 64 ? n : kSharedThreads;
    }());
    return pool;
}

int WorkerPool::QueuedLocked() const {
    int n = 0;
    for (const auto& q : jobs_) n += static_cast<int>(q.size());
    return n;
}

void WorkerPool::Post(std::function<void()> job, Priority priority) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        jobs_[static_cast<int>(priority)].push_back({std::move(job), priority});
        // Jobs already queued take free threads first.
        if (free_ < QueuedLocked() && static_cast<int>(threads_.size()) < most_)
            threads_.emplace_back([this] { Run(); });
    }
    wake_.notify_one();
}

void WorkerPool::Shutdown() {
    std::deque<Queued> dropped[kPriorities];
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (int p = 0; p < kPriorities; ++p) dropped[p].swap(jobs_[p]);
    }
    wake_.notify_all();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

bool WorkerPool::TakeLocked(Queued& out, Priority above) {
    for (int p = 0; p < static_cast<int>(above); ++p) {
        if (jobs_[p].empty()) continue;
        out = std::move(jobs_[p].front());
        jobs_[p].pop_front();
        return true;
    }
    return false;
}

void WorkerPool::RunOne(Queued& job) {
    WorkerPool* const pool = t_pool;
    const Priority running = t_running;
    t_pool = this;
    t_running = job.priority;
    job.job();
    job.job = nullptr;  // what it held goes now, not when the next job replaces it
    t_pool = pool;
    t_running = running;
}

void WorkerPool::MakeWay() {
    WorkerPool* pool = t_pool;
    if (!pool) return;
    const Priority running = t_running;
    for (;;) {
        Queued job;
        {
            std::lock_guard<std::mutex> lock(pool->mutex_);
            if (pool->stopping_ || !pool->TakeLocked(job, running)) return;
        }
        pool->RunOne(job);
    }
}

void WorkerPool::Run() {
    Platform::WorkerWaitsQuietly();
    // Past the lowest priority: every queued job counts.
    constexpr auto kAny = static_cast<Priority>(kPriorities);
    for (;;) {
        Queued job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++free_;
            wake_.wait(lock, [this] { return stopping_ || QueuedLocked() > 0; });
            --free_;
            if (stopping_) return;
            TakeLocked(job, kAny);
        }
        RunOne(job);
    }
}

// ---- lanes ----------------------------------------------------------------------------------------

struct WorkerPool::Lane::State {
    WorkerPool& pool;
    const Priority priority;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool posted = false;   // a step of this lane is queued on the pool or running
    bool running = false;  // a job of this lane is running
    bool stopping = false;
    State(WorkerPool& p, Priority pr) : pool(p), priority(pr) {}
};

WorkerPool::Lane::Lane(WorkerPool& pool, Priority priority)
    : state_(std::make_shared<State>(pool, priority)) {}

WorkerPool::Lane::~Lane() {
    Shutdown();
}

void WorkerPool::Lane::Post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->stopping) return;
    state_->jobs.push_back(std::move(job));
    if (state_->posted) return;  // the step under way posts the next
    state_->posted = true;
    state_->pool.Post([s = state_] { Step(s); }, state_->priority);
}

void WorkerPool::Lane::Step(const std::shared_ptr<State>& s) {
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->stopping || s->jobs.empty()) {
            s->posted = false;
            return;
        }
        job = std::move(s->jobs.front());
        s->jobs.pop_front();
        s->running = true;
    }
    job();
    job = nullptr;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->running = false;
    // The next job goes to the back of the pool's queue, behind whatever was posted meanwhile.
    if (!s->stopping && !s->jobs.empty())
        s->pool.Post([s] { Step(s); }, s->priority);
    else
        s->posted = false;
    s->idle.notify_all();
}

bool WorkerPool::Lane::stopped() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->stopping;
}

void WorkerPool::Lane::Shutdown() {
    std::deque<std::function<void()>> dropped;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    dropped.swap(state_->jobs);
    state_->idle.wait(lock, [this] { return !state_->running; });
}
