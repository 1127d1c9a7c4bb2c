// Download handle: the worker writes the results, then publishes them with a release store of the done flag.
#include "engine/services/WebDownload.h"

#include <utility>

std::span<const uint8_t> WebDownload::bytes() const {
    if (!isDone()) return {};
    return {reinterpret_cast<const uint8_t*>(body_.data()), body_.size()};
}

bool WebDownload::WaitUntilDone(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return finished_.wait_for(lock, timeout, [this] { return isDone(); });
}

void WebDownload::Finish(long responseCode, std::string body, std::string error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_.load(std::memory_order_relaxed)) return;
        code_ = responseCode;
        body_ = std::move(body);
        error_ = std::move(error);
        done_.store(true, std::memory_order_release);
    }
    finished_.notify_all();
}
