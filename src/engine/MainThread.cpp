// Run-on-main-thread queue: a mutex-guarded list swapped out whole by Drain, so a task that posts
// another never runs it in the same frame and workers never wait on the game's code.
#include "engine/MainThread.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace {
std::mutex g_mutex;
std::condition_variable g_posted;
std::vector<std::function<void()>> g_queue;
}  // namespace

void MainThread::Post(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_queue.push_back(std::move(task));
    }
    g_posted.notify_all();
}

size_t MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        batch.swap(g_queue);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(std::string("A task handed to the main thread failed: ") + e.what());
        } catch (...) {
            Log::Error("A task handed to the main thread failed with an unknown error.");
        }
    }
    return batch.size();
}

bool MainThread::WaitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(g_mutex);
    return g_posted.wait_for(lock, timeout, [] { return !g_queue.empty(); });
}

size_t MainThread::Pending() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_queue.size();
}

void MainThread::Clear() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        dropped.swap(g_queue);
    }
    // `dropped` is destroyed outside the lock: a captured object's destructor may post again.
}
