// Holds every thread of a worker pool on a job that waits for the release, so work posted meanwhile
// finds no free thread: as in a browser, where the game's one worker may be busy, and a thread asked
// for anew only starts once the page's thread is free. Should the code under test wait for the pool,
// the held jobs give up after the patience instead of hanging the test, and `outwaited` says so.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/services/WorkerPool.h"

class BusyPool {
public:
    BusyPool(WorkerPool& pool, int threads, std::chrono::milliseconds patience = std::chrono::seconds(20));
    ~BusyPool();
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

    // Lets the held threads go (the destructor does too).
    void Release();
    // Whether a held job gave up waiting: something waited for the pool while it was held.
    bool outwaited() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const int jobs_;
    int holding_ = 0;  // jobs started and not yet let go
    int finished_ = 0;
    bool released_ = false;
    bool outwaited_ = false;
};
