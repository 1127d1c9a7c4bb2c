// The desktop analytics and attribution clients' shared back end: one JSON line per event appended to a
// file in the data folder, and optionally the same lines uploaded in batches by a worker thread.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class EventLog {
public:
    struct Settings {
        std::string filePath;   // lines are appended here; empty keeps no file
        std::string uploadUrl;  // http(s) address that receives batches by POST; empty uploads nothing
        size_t batchSize = 20;  // a full batch goes at once, a partial one after `uploadInterval`
        std::chrono::milliseconds uploadInterval{30000};
        long timeoutMs = 10000;
        size_t maxQueued = 5000;  // beyond this the oldest unsent lines are dropped (the file keeps them)
    };

    explicit EventLog(Settings settings);
    // Makes one last, short attempt to upload what is queued, then stops the worker.
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Records {"t": unix seconds, "event": name, "session": id} (plus "kind" when given).
    void Append(const std::string& event, const std::string& kind = "");

    // Lines waiting for upload, and lines the server accepted so far.
    size_t queued() const;
    uint64_t uploaded() const;

    // One random id per run of the game, shared by every event log.
    static const std::string& SessionId();

private:
    void Run();

    const Settings settings_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    bool stopping_ = false;
    bool failing_ = false;
    uint64_t uploaded_ = 0;
    std::atomic<bool> abort_{false};
    std::thread worker_;
};
