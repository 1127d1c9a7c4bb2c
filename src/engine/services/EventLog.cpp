// JSON-lines event log with batched upload. Only the upload address's scheme and host are ever logged.
#include "engine/services/EventLog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "engine/Log.h"
#include "engine/services/Http.h"
#include "engine/services/Url.h"

namespace {
constexpr size_t kMaxBatch = 500;
constexpr long kShutdownTimeoutMs = 3000;

// A run cut short mid-line leaves the file without its last newline: end that line, so the next event
// starts a line of its own instead of running on from the torn one.
void EndTornLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return;
    in.seekg(-1, std::ios::end);
    char last = 0;
    in.get(last);
    in.close();
    if (last != '\n') std::ofstream(path, std::ios::app | std::ios::binary) << '\n';
}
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

std::string EventLog::CursorPath(const std::string& filePath) {
    return filePath + ".sent";
}

EventLog::EventLog(Settings settings)
    : settings_(std::move(settings)),
      uploading_(!settings_.uploadUrl.empty() && Url::IsWeb(settings_.uploadUrl)) {
    if (!settings_.uploadUrl.empty() && !uploading_)
        Log::Warning("Event upload address " + Url::ForLog(settings_.uploadUrl) +
                     " is not an http or https address; events are only written to the data folder.");
    if (!settings_.filePath.empty()) EndTornLine(settings_.filePath);
    if (uploading_ && !settings_.filePath.empty()) LoadCursor();
    if (uploading_ || !settings_.filePath.empty()) worker_ = std::thread([this] { RunWriter(); });
    if (uploading_) uploader_ = std::thread([this] { RunUploader(); });
}

EventLog::~EventLog() {
    // Everything appended reaches the file first.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // A regular upload in flight is cut short; the uploader then makes its final, bounded attempt.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uploadStopping_ = true;
    }
    abort_ = true;
    uploadWake_.notify_all();
    if (uploader_.joinable()) uploader_.join();
}

// The cursor is a byte offset in decimal. One that does not read, or points past the end of the file,
// starts the upload over from the beginning: sending an event twice beats losing it.
void EventLog::LoadCursor() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(settings_.filePath, ec);
    const uint64_t fileSize = ec ? 0 : size;
    std::ifstream in(CursorPath(settings_.filePath));
    if (in) {
        unsigned long long value = 0;
        in >> value;
        if (in && value <= fileSize) {
            cursor_ = value;
        } else {
            Log::Warning("The upload cursor beside " + settings_.filePath +
                         " does not read; its events are sent again from the start.");
            cursor_ = 0;
        }
    }
    std::ifstream file(settings_.filePath, std::ios::binary);
    if (!file) return;
    file.seekg(static_cast<std::streamoff>(cursor_));
    for (std::string line; std::getline(file, line);)
        if (!line.empty()) ++unsent_;
}

void EventLog::Append(const std::string& event, const std::string& kind) {
    nlohmann::ordered_json line;
    line["t"] = static_cast<int64_t>(std::time(nullptr));
    line["event"] = event;
    line["session"] = SessionId();
    if (!kind.empty()) line["kind"] = kind;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!worker_.joinable()) return;
        pending_.push_back(std::move(text));
        ++appendedBatches_;
    }
    wake_.notify_all();
}

void EventLog::Flush() const {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t target = appendedBatches_;
    written_.wait(lock, [&] { return writtenBatches_ >= target || !worker_.joinable(); });
}

size_t EventLog::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return uploading_ ? unsent_ + pending_.size() + writing_ : 0;
}

uint64_t EventLog::uploaded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return uploaded_;
}

void EventLog::WritePending(std::unique_lock<std::mutex>& lock) {
    if (pending_.empty()) return;
    std::deque<std::string> lines;
    lines.swap(pending_);
    writing_ = lines.size();
    lock.unlock();
    bool ok = true;
    if (!settings_.filePath.empty()) {
        std::ofstream out(settings_.filePath, std::ios::app | std::ios::binary);
        for (const auto& l : lines) out << l << '\n';
        out.flush();
        ok = static_cast<bool>(out);
        if (!ok)
            Log::Warning("Could not append " + std::to_string(lines.size()) + " events to " +
                         settings_.filePath);
    }
    lock.lock();
    writing_ = 0;
    writtenBatches_ += lines.size();
    if (uploading_) {
        if (settings_.filePath.empty()) {
            for (auto& l : lines) memory_.push_back(std::move(l));
            unsent_ += lines.size();
        } else if (ok) {
            unsent_ += lines.size();
        }
    }
    written_.notify_all();
    uploadWake_.notify_all();
}

void EventLog::RunWriter() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        WritePending(lock);
        if (stopping_ && pending_.empty()) return;
    }
}

std::vector<std::string> EventLog::NextBatch(size_t max, uint64_t& bytes) {
    std::vector<std::string> batch;
    bytes = 0;
    if (settings_.filePath.empty()) {
        for (size_t i = 0; i < memory_.size() && batch.size() < max; ++i) batch.push_back(memory_[i]);
        return batch;
    }
    std::ifstream in(settings_.filePath, std::ios::binary);
    if (!in) return batch;
    in.seekg(static_cast<std::streamoff>(cursor_));
    for (std::string line; batch.size() < max && std::getline(in, line);) {
        if (in.eof()) break;  // a line still being written has no newline yet
        bytes += line.size() + 1;
        if (!line.empty()) batch.push_back(std::move(line));
    }
    return batch;
}

void EventLog::Accept(size_t lines, uint64_t bytes) {
    uploaded_ += lines;
    unsent_ -= std::min(unsent_, lines);
    if (settings_.filePath.empty()) {
        for (size_t i = 0; i < lines && !memory_.empty(); ++i) memory_.pop_front();
        return;
    }
    cursor_ += bytes;
    // Written aside and renamed over, so a crash leaves either the old cursor or the new one.
    const std::string path = CursorPath(settings_.filePath);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << cursor_ << '\n';
        if (!out) return;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        Log::Warning("Could not record the upload cursor beside " + settings_.filePath);
}

void EventLog::RunUploader() {
    const std::string where = Url::ForLog(settings_.uploadUrl);
    std::unique_lock<std::mutex> lock(mutex_);
    bool backingOff = false;
    for (;;) {
        const auto deadline = std::chrono::steady_clock::now() + settings_.uploadInterval;
        const bool woken = uploadWake_.wait_until(lock, deadline, [&] {
            return uploadStopping_ || (!backingOff && unsent_ >= settings_.batchSize);
        });
        if (!woken) backingOff = false;  // the interval passed: time for a partial batch or a retry
        const bool stop = uploadStopping_;
        if (unsent_ == 0) {
            if (stop) return;
            continue;
        }
        // Full batches go at once; a partial one waits for the interval, or the end.
        if (!stop && woken && (backingOff || unsent_ < settings_.batchSize)) continue;
        // Only lines counted as written: the writer may be appending behind them.
        const size_t most = std::min(kMaxBatch, unsent_);
        lock.unlock();
        uint64_t bytes = 0;
        std::vector<std::string> batch = NextBatch(most, bytes);
        Http::Response response;
        if (!batch.empty()) {
            Http::Request request;
            request.method = "POST";
            request.url = settings_.uploadUrl;
            request.contentType = "application/x-ndjson";
            for (const auto& l : batch) request.body += l + '\n';
            request.timeoutMs =
                stop ? std::min(settings_.timeoutMs, kShutdownTimeoutMs) : settings_.timeoutMs;
            request.connectTimeoutMs = request.timeoutMs;
            request.cancel = stop ? nullptr : &abort_;
            response = Http::Perform(request);
        }
        lock.lock();
        if (batch.empty()) {
            // The file lost its lines (removed or cut by hand): nothing is left to send from it.
            Log::Warning("The events waiting in " + settings_.filePath +
                         " are gone; nothing left to upload.");
            unsent_ = 0;
            if (stop) return;
            continue;
        }
        if (response.ok) {
            Accept(batch.size(), bytes);
            if (failing_) Log::Info("Event upload to " + where + " works again.");
            failing_ = false;
            backingOff = false;
        } else {
            // The lines stay where they are (in the file, or in memory) for the next try.
            if (stop)
                Log::Warning("Event upload to " + where + " failed at shutdown (" + response.error + "); " +
                             std::to_string(unsent_) + " events wait for the next start.");
            else if (!failing_ && !abort_)
                Log::Warning("Event upload to " + where + " failed (" + response.error + "); " +
                             std::to_string(unsent_) + " events are kept for the next try.");
            failing_ = true;
            backingOff = true;
        }
        if (stop) return;  // one batch at the end; the rest waits in the file for the next start
    }
}
