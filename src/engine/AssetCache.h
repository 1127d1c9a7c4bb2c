// AssetCache: pictures and sounds that the game makes by code, kept between runs in a folder of the data
// folder and keyed by the version of the code that made them. Anything that does not match exactly
// (another version, another key, a short, damaged or unreadable file) is reported as missing, so the
// caller makes it again and stores it afresh: a cache file is never trusted.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AssetCache {
public:
    // Keeps entries in `folder` (made when first written) for code `version`; an empty folder turns the
    // cache off. Call before any worker uses the cache.
    static void Open(const std::string& folder, const std::string& version);
    static void Close();
    static bool enabled();

    // The bytes stored under `key` by this version, or nothing (with one log line when a file was there
    // but unusable).
    static std::optional<std::vector<uint8_t>> Load(const std::string& key);
    // The same, read straight into storage of the caller's: `into(bytes)` returns where the payload of
    // that many bytes goes (nullptr refuses it). False when the entry is missing or unusable, in which
    // case what was written there means nothing.
    static bool LoadInto(const std::string& key, const std::function<uint8_t*(size_t bytes)>& into);
    // An entry checked whole once, then read in pieces from its open file: long sounds play from the
    // cache this way instead of being held in memory. A newer entry renamed over the file later does
    // not change what an open entry reads.
    class Entry {
    public:
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        uint64_t size() const { return size_; }
        // `n` bytes from `offset` in the payload; false past its end or when the file cannot be read.
        bool ReadAt(uint64_t offset, void* into, size_t n) const;

    private:
        friend class AssetCache;
        Entry() = default;
        int fd_ = -1;
        uint64_t start_ = 0, size_ = 0;
    };
    // The entry stored under `key` by this version, checked and open, or nullptr (missing or unusable,
    // as for Load).
    static std::unique_ptr<Entry> OpenEntry(const std::string& key);
    // Whether an entry of this version stands under `key`: its header is read, its payload is not (a
    // damaged one is still found out, and made again, when it is loaded).
    static bool Holds(const std::string& key);

    // Writes the entry through a temporary file renamed into place, so a kill mid-write leaves the old
    // entry or none, never half of one. Progress comes first: nothing is written while the disk has
    // less than MinimumFreeBytes() free beside the entry, and after a write fails none is tried again
    // until the next Open. False when nothing was kept, with one log line per cause per Open.
    static bool Store(const std::string& key, const std::vector<uint8_t>& bytes);
    static bool Store(const std::string& key, const uint8_t* bytes, size_t size);
    // The same for a payload of `size` bytes made while it is written: `make` hands it to the writer it
    // is given a piece at a time (the writer is false once the disk refuses), so a long sound never has
    // to be held whole. Nothing is kept unless `make` succeeds and gave exactly `size` bytes.
    using Writer = std::function<bool(const uint8_t* piece, size_t n)>;
    static bool Store(const std::string& key, uint64_t size, const std::function<bool(const Writer&)>& make);
    // The free space left on the cache's disk below which it writes nothing (64 MB unless set; tests).
    static uint64_t MinimumFreeBytes();
    static void SetMinimumFreeBytes(uint64_t bytes);
    // The file that holds `key` (its name is a hash of the key: keys never become paths).
    static std::string PathFor(const std::string& key);
};
