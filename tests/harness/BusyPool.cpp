// The held jobs of BusyPool.
#include "harness/BusyPool.h"

// Posts one blocking job per thread at high priority and returns once all of them hold a thread,
// or once the patience runs out. Each job sleeps on the shared condition variable until Release
// sets the flag, and Release then waits until the finished count matches the number posted.
BusyPool::BusyPool(WorkerPool& pool, int threads, std::chrono::milliseconds patience) : jobs_(threads) {
    for (int i = 0; i < threads; ++i)
        pool.Post(
            [this, patience] {
                std::unique_lock<std::mutex> lock(mutex_);
                ++holding_;
                changed_.notify_all();
                // The wait gives up the mutex while it sleeps, so the other jobs can count
                // themselves in.
                if (!changed_.wait_for(lock, patience, [this] { return released_; })) outwaited_ = true;
                --holding_;
                ++finished_;
                changed_.notify_all();
            },
            WorkerPool::Priority::High);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, patience, [this, threads] { return holding_ == threads; });
}

BusyPool::~BusyPool() {
    Release();
}

void BusyPool::Release() {
    std::unique_lock<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
    // Every held job is done before `this` goes.
    changed_.wait(lock, [this] { return finished_ == jobs_; });
}

bool BusyPool::outwaited() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outwaited_;
}
