// One download in progress, polled by a routine once per frame: isDone, then error / bytes / text.
// Shared between the caller and the worker filling it; results are readable once isDone is true.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <utility>

class WebDownload {
public:
    explicit WebDownload(std::string url) : url_(std::move(url)) {}

    const std::string& url() const { return url_; }
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Empty after a success; the reason otherwise ("HTTP 404", "timed out ...", "aborted").
    const std::string& error() const { return isDone() ? error_ : kEmpty; }
    long responseCode() const { return isDone() ? code_ : 0; }
    // The received body (also after an HTTP error status). Empty until done.
    std::span<const uint8_t> bytes() const;
    const std::string& text() const { return isDone() ? body_ : kEmpty; }

    // Asks the worker to stop; the download then finishes with the error "aborted".
    void Abort() { abort_.store(true, std::memory_order_relaxed); }
    bool abortRequested() const { return abort_.load(std::memory_order_relaxed); }
    const std::atomic<bool>& abortFlag() const { return abort_; }

    // Blocks until done or `timeout` passes (tools and tests; the game polls isDone instead).
    bool WaitUntilDone(std::chrono::milliseconds timeout) const;

    // Called once by the downloader that owns the transfer. Later calls are ignored.
    void Finish(long responseCode, std::string body, std::string error);

private:
    static inline const std::string kEmpty;

    const std::string url_;
    long code_ = 0;
    std::string body_;
    std::string error_;
    std::atomic<bool> abort_{false};
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable finished_;
};
