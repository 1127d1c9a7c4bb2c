// A few worker threads running queued jobs, owned by one service. A thread starts only when a job finds
// none free, up to the pool's size, so a service never asked holds no thread (in a browser each thread
// is a worker of its own, a few megabytes). Shutdown (also run by the destructor) drops jobs not yet
// started and waits for running ones, which the owner has told to stop.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues a job, starting a thread for it when none is free; ignored after Shutdown.
    void Post(std::function<void()> job);
    void Shutdown();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    int most_ = 0;  // threads it may start
    int free_ = 0;  // started threads waiting for a job
    std::vector<std::thread> threads_;
};
