// The run-on-main-thread queue: worker threads (configuration fetches, downloads, advert events) hand
// results to the game here, and the frame loop drains it once per frame on the main thread.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>

class MainThread {
public:
    // Queues `task` to run on the main thread at the next Drain. Safe from any thread.
    static void Post(std::function<void()> task);
    // Runs, in posting order, everything posted before this call; tasks posted while draining wait
    // for the next frame. Returns how many ran. Main thread only.
    static size_t Drain();
    // Blocks until something is queued or `timeout` passes; true when something is queued.
    // For headless tools and tests that wait on a worker without a frame loop.
    static bool WaitForWork(std::chrono::milliseconds timeout);
    static size_t Pending();
    // Drops everything queued without running it (tests, shutdown).
    static void Clear();
};
