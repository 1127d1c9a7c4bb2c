// JSON-lines event log with batched upload. Only the upload address's scheme and host are ever logged.
#include "engine/services/EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <utility>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/services/Http.h"
#include "engine/services/Url.h"

namespace {
constexpr size_t kMaxBatch = 500;
constexpr long kShutdownTimeoutMs = 3000;

std::string ReadFrom(const std::string& path, uint64_t offset) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    in.seekg(static_cast<std::streamoff>(offset));
    std::ostringstream rest;
    rest << in.rdbuf();
    return rest.str();
}

uint64_t FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// A run cut short mid-line leaves the file without its last newline. A whole event that only lacks
// it is ended; a torn one is cut off, so no reader (the uploader, a later start, a person) meets it.
void MendTornEnd(const std::string& path) {
    const std::string text = ReadFrom(path, 0);
    if (text.empty() || text.back() == '\n') return;
    const size_t lineStart = text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1;
    const auto last = nlohmann::json::parse(text.substr(lineStart), nullptr, false);
    if (last.is_object()) {
        std::ofstream(path, std::ios::app | std::ios::binary) << '\n';
        return;
    }
    std::error_code ec;
    std::filesystem::resize_file(path, lineStart, ec);
    Log::Warning("Dropped a torn last line (" + std::to_string(text.size() - lineStart) + " bytes) from " +
                 path + ", left by a run that ended mid-write.");
}

// Replaces the file with its bytes from `offset` on (a line start), written aside and renamed over.
bool DropFront(const std::string& path, uint64_t offset) {
    const std::string rest = ReadFrom(path, offset);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << rest;
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// The first line start at or after `offset`.
uint64_t LineStartFrom(const std::string& path, uint64_t offset) {
    if (offset == 0) return 0;
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset - 1));
    std::string skipped;
    std::getline(in, skipped);
    return in ? offset - 1 + skipped.size() + 1 : FileSize(path);
}

size_t CountLines(const std::string& path, uint64_t from, uint64_t to) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    size_t n = 0;
    uint64_t at = from;
    for (std::string line; at < to && std::getline(in, line);) {
        at += line.size() + 1;
        if (!line.empty()) ++n;
    }
    return n;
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
      uploading_(!settings_.uploadUrl.empty() && Url::IsWeb(settings_.uploadUrl)),
      keeping_(uploading_ || !settings_.filePath.empty()) {
    if (!settings_.uploadUrl.empty() && !uploading_)
        Log::Warning("Event upload address " + Url::ForLog(settings_.uploadUrl) +
                     " is not an http or https address; events are only written to the data folder.");
    if (!settings_.filePath.empty()) MendTornEnd(settings_.filePath);
    if (uploading_ && !settings_.filePath.empty()) LoadCursor();
    if (!settings_.filePath.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        Bound();
    }
    if (keeping_ && !settings_.writeOnAppend) worker_ = std::thread([this] { RunWriter(); });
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
    if (settings_.writeOnAppend) {
        if (!keeping_) return;
        std::lock_guard<std::mutex> writing(appendWrite_);
        std::unique_lock<std::mutex> lock(mutex_);
        pending_.push_back(std::move(text));
        ++appendedBatches_;
        WritePending(lock);
        return;
    }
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
    const bool writer = !settings_.writeOnAppend;
    written_.wait(lock, [&] { return writtenBatches_ >= target || (writer && !worker_.joinable()); });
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
        ok = AppendLines(lines);
        // Said once until appending works again, not once per event.
        if (!ok && !appendFailing_)
            Log::Warning("Could not append " + std::to_string(lines.size()) + " events to " +
                         settings_.filePath + "; events are not kept until it can be written again.");
        appendFailing_ = !ok;
    }
    lock.lock();
    writing_ = 0;
    writingInFile_ = false;
    const bool counted = writingCounted_;
    writingCounted_ = false;
    writtenBatches_ += lines.size();
    if (uploading_) {
        if (settings_.filePath.empty()) {
            for (auto& l : lines) memory_.push_back(std::move(l));
            unsent_ += lines.size();
            // Uploads failing for long: the oldest go first.
            while (memory_.size() > settings_.maxMemoryLines) {
                memory_.pop_front();
                unsent_ -= std::min<size_t>(unsent_, 1);
            }
        } else if (ok && !counted) {
            unsent_ += lines.size();
        }
    }
    // Without an upload nobody else bounds the file.
    if (!uploading_ && ok && FileSize(settings_.filePath) > settings_.maxFileBytes) Bound();
    written_.notify_all();
    uploadWake_.notify_all();
}

bool EventLog::AppendLines(const std::deque<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + '\n';
    std::lock_guard<std::mutex> file(fileMutex_);
    const int fd = ::open(settings_.filePath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool ok = written == text.size();
    writingInFile_ = ok;
    if (!ok && written > 0 && before >= 0 && ::ftruncate(fd, before) != 0) {
        // Could not cut it back: the next start drops the torn line instead.
    }
    ::close(fd);
    return ok;
}

void EventLog::Bound() {
    const std::string& path = settings_.filePath;
    if (path.empty()) return;
    std::lock_guard<std::mutex> file(fileMutex_);
    const uint64_t size = FileSize(path);
    uint64_t drop = cursor_ >= settings_.compactAfterBytes ? cursor_ : 0;
    size_t droppedUnsent = 0;
    if (size - std::min(size, drop) > settings_.maxFileBytes) {
        // Keep the newest half of the limit, from a line start.
        const uint64_t from = LineStartFrom(path, size - settings_.maxFileBytes / 2);
        if (uploading_) droppedUnsent = CountLines(path, cursor_, from);
        drop = std::max(drop, from);
    }
    if (drop == 0) return;
    // The cursor first: a crash between the two sends accepted lines again rather than skip any.
    const uint64_t cursorBefore = cursor_;
    cursor_ = 0;
    if (uploading_) SaveCursor();
    if (!DropFront(path, drop)) {
        cursor_ = cursorBefore;
        if (uploading_) SaveCursor();
        return;
    }
    if (uploading_) {
        // Counted again from what the file holds now, lines the writer has just appended included
        // (the drop may have taken some of them), so the count never runs ahead of the file.
        unsent_ = CountLines(path, 0, FileSize(path));
        if (writingInFile_) writingCounted_ = true;
    }
    if (droppedUnsent > 0 || (!uploading_ && !toldDropped_)) {
        if (!toldDropped_)
            Log::Warning("The event file " + path + " reached its limit of " +
                         std::to_string(settings_.maxFileBytes >> 10) + " KB; its oldest events are dropped" +
                         (uploading_ ? " while uploads fail." : "."));
        toldDropped_ = true;
    }
}

void EventLog::RunWriter() {
    Platform::WorkerWaitsQuietly();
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
    SaveCursor();
}

// Written aside and renamed over, so a crash leaves either the old cursor or the new one.
void EventLog::SaveCursor() {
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
    Platform::WorkerWaitsQuietly();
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
        Bound();
        if (stop) return;  // one batch at the end; the rest waits in the file for the next start
    }
}
