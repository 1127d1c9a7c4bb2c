// The desktop analytics and attribution clients' shared back end: one JSON line per event appended to a
// file in the data folder by a worker thread (the caller never waits on the disk), and optionally the
// same lines uploaded in batches by a second one. The file is the upload queue: a cursor file beside it
// remembers how far the server has accepted, so a failed upload, a quit or a crash loses no event.
// The file stays bounded: accepted lines are dropped from its front once there are enough of them, and
// while uploads fail (or without any upload) the oldest lines go first beyond a size limit.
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
#include <vector>

class EventLog {
public:
    struct Settings {
        std::string filePath;   // lines are appended here; empty keeps no file (and uploads from memory)
        std::string uploadUrl;  // http(s) address that receives batches by POST; empty uploads nothing
        size_t batchSize = 20;  // a full batch goes at once, a partial one after `uploadInterval`
        std::chrono::milliseconds uploadInterval{30000};
        long timeoutMs = 10000;
        uint64_t maxFileBytes = uint64_t(2) << 20;        // beyond this the oldest lines are dropped
        uint64_t compactAfterBytes = uint64_t(64) << 10;  // accepted bytes that are then dropped
        size_t maxMemoryLines = 10000;                    // without a file: unsent lines kept at most
        // Each line written by Append itself, with no writer thread: for a data folder held in memory
        // (a browser's), where writing costs what handing over to a thread would, and a thread is a
        // browser worker of its own.
        bool writeOnAppend = false;
    };

    explicit EventLog(Settings settings);
    // Writes what is waiting, makes one last, short attempt to upload, then stops the worker.
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Records {"t": unix seconds, "event": name, "session": id} (plus "kind" when given). Never blocks
    // on the disk (unless `writeOnAppend`) or the network.
    void Append(const std::string& event, const std::string& kind = "");
    // Blocks until every line appended so far is in the file.
    void Flush() const;

    // Lines not yet accepted by the server, and lines accepted in this run.
    size_t queued() const;
    uint64_t uploaded() const;

    // One random id per run of the game, shared by every event log.
    static const std::string& SessionId();
    // Where the upload cursor of `filePath` is kept.
    static std::string CursorPath(const std::string& filePath);

private:
    void RunWriter();
    void RunUploader();
    void WritePending(std::unique_lock<std::mutex>& lock);
    // Reads up to `max` unsent lines: from the file after the cursor, or from memory without a file.
    std::vector<std::string> NextBatch(size_t max, uint64_t& bytes);
    void Accept(size_t lines, uint64_t bytes);
    void LoadCursor();
    void SaveCursor();
    // Appends whole lines or nothing: a write cut short (a full disk) is cut back off the file.
    bool AppendLines(const std::deque<std::string>& lines);
    // Drops accepted lines from the front, and the oldest ones beyond the size limit. Caller holds
    // mutex_; takes fileMutex_.
    void Bound();

    const Settings settings_;
    const bool uploading_;
    const bool keeping_;      // a file or an upload to keep the lines for
    std::mutex appendWrite_;  // with writeOnAppend: one Append writes at a time, in the order taken
    mutable std::mutex mutex_;
    std::mutex fileMutex_;  // the file's content: the writer's appends and the rewrites that bound it
    std::condition_variable wake_, uploadWake_;
    mutable std::condition_variable written_;
    std::deque<std::string> pending_;  // appended, not yet written
    std::deque<std::string> memory_;   // without a file: written, not yet uploaded
    size_t writing_ = 0;               // taken from pending_, being written
    // The lines being written are in the file already but not yet in unsent_ (set under fileMutex_,
    // cleared under mutex_: Bound, which holds both, sees it exactly). When Bound counts them (what
    // is left of them) itself, the writer must not add them again.
    bool writingInFile_ = false;
    bool writingCounted_ = false;
    size_t unsent_ = 0;                // lines after the cursor
    uint64_t cursor_ = 0;              // bytes of the file the server has accepted
    uint64_t writtenBatches_ = 0, appendedBatches_ = 0;
    bool stopping_ = false, uploadStopping_ = false;
    bool failing_ = false;
    bool appendFailing_ = false;
    bool toldDropped_ = false;
    uint64_t uploaded_ = 0;
    std::atomic<bool> abort_{false};
    std::thread worker_;    // writes the file
    std::thread uploader_;  // sends what the file (or memory) holds
};
