// JSON-lines event log with batched upload. The file write happens on the caller's thread (a few
// dozen bytes, rare); uploads never block the caller. Only the address's scheme and host are logged.
#include "engine/services/EventLog.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/services/Http.h"
#include "engine/services/Url.h"

namespace {
constexpr size_t kMaxBatch = 500;
constexpr long kShutdownTimeoutMs = 3000;
}  // namespace

const std::string& EventLog::SessionId() {
    static const std::string id = [] {
        std::random_device device;
        std::mt19937_64 gen((uint64_t(device()) << 32) ^ device() ^ uint64_t(std::time(nullptr)));
        const char* digits = "0123456789abcdef";
        std::string s(16, '0');
        uint64_t v = gen();
        for (auto& c : s) {
            c = digits[v & 15];
            v >>= 4;
        }
        return s;
    }();
    return id;
}

EventLog::EventLog(Settings settings) : settings_(std::move(settings)) {
    if (settings_.uploadUrl.empty()) return;
    if (!Url::IsWeb(settings_.uploadUrl)) {
        Log::Warning("Event upload address " + Url::ForLog(settings_.uploadUrl) +
                     " is not an http or https address; events are only written to the data folder.");
        return;
    }
    worker_ = std::thread([this] { Run(); });
}

EventLog::~EventLog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // A regular upload in flight is cut short; the worker then makes its final, bounded attempt.
    abort_ = true;
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void EventLog::Append(const std::string& event, const std::string& kind) {
    nlohmann::ordered_json line;
    line["t"] = static_cast<int64_t>(std::time(nullptr));
    line["event"] = event;
    line["session"] = SessionId();
    if (!kind.empty()) line["kind"] = kind;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    std::lock_guard<std::mutex> lock(mutex_);
    if (!settings_.filePath.empty()) {
        std::ofstream out(settings_.filePath, std::ios::app | std::ios::binary);
        out << text << '\n';
        if (!out) Log::Warning("Could not append an event to " + settings_.filePath);
    }
    if (!worker_.joinable()) return;
    queue_.push_back(std::move(text));
    while (queue_.size() > settings_.maxQueued) queue_.pop_front();
    if (queue_.size() >= settings_.batchSize) wake_.notify_all();
}

size_t EventLog::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

uint64_t EventLog::uploaded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return uploaded_;
}

void EventLog::Run() {
    const std::string where = Url::ForLog(settings_.uploadUrl);
    std::unique_lock<std::mutex> lock(mutex_);
    bool backingOff = false;
    for (;;) {
        const auto deadline = std::chrono::steady_clock::now() + settings_.uploadInterval;
        const bool woken = wake_.wait_until(lock, deadline, [&] {
            return stopping_ || (!backingOff && queue_.size() >= settings_.batchSize);
        });
        if (!woken) backingOff = false;  // the interval passed: time for a partial batch or a retry
        const bool stop = stopping_;
        if (queue_.empty()) {
            if (stop) return;
            continue;
        }
        std::vector<std::string> batch;
        while (!queue_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        lock.unlock();
        Http::Request request;
        request.method = "POST";
        request.url = settings_.uploadUrl;
        request.contentType = "application/x-ndjson";
        for (const auto& l : batch) request.body += l + '\n';
        request.timeoutMs = stop ? std::min(settings_.timeoutMs, kShutdownTimeoutMs) : settings_.timeoutMs;
        request.connectTimeoutMs = request.timeoutMs;
        request.cancel = stop ? nullptr : &abort_;
        const Http::Response response = Http::Perform(request);
        lock.lock();
        if (response.ok) {
            uploaded_ += batch.size();
            if (failing_) Log::Info("Event upload to " + where + " works again.");
            failing_ = false;
            backingOff = false;
        } else {
            // Put the batch back in front, in order, and wait an interval before trying again.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) queue_.push_front(std::move(*it));
            while (queue_.size() > settings_.maxQueued) queue_.pop_front();
            if (stop)
                Log::Warning("Event upload to " + where + " failed at shutdown (" + response.error + "); " +
                             std::to_string(queue_.size()) + " events were not sent.");
            else if (!failing_ && !abort_)
                Log::Warning("Event upload to " + where + " failed (" + response.error + "); " +
                             std::to_string(queue_.size()) + " events are kept for the next try.");
            failing_ = true;
            backingOff = true;
            if (stop) return;
        }
    }
}
