// Worker threads for the services: a locked job queue, joined on shutdown.
#include "engine/services/WorkerPool.h"

#include <utility>

#include "engine/Platform.h"

WorkerPool::WorkerPool(int threads) : most_(threads) {}

WorkerPool::~WorkerPool() {
    Shutdown();
}

void WorkerPool::Post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
        // Jobs already queued take free threads first.
        if (free_ < static_cast<int>(jobs_.size()) && static_cast<int>(threads_.size()) < most_)
            threads_.emplace_back([this] { Run(); });
    }
    wake_.notify_one();
}

void WorkerPool::Shutdown() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    wake_.notify_all();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void WorkerPool::Run() {
    Platform::WorkerWaitsQuietly();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++free_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --free_;
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}
