// AssetCache: pictures and sounds that the game makes by code, kept between runs in a folder of the data
// folder and keyed by the version of the code that made them. Anything that does not match exactly
// (another version, another key, a short, damaged or unreadable file) is reported as missing, so the
// caller makes it again and stores it afresh: a cache file is never trusted.
#pragma once
#include <cstdint>
#include <functional>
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
    // Writes the entry through a temporary file renamed into place, so a kill mid-write leaves the old
    // entry or none, never half of one. False (with a log line) when the folder cannot be written.
    static bool Store(const std::string& key, const std::vector<uint8_t>& bytes);
    static bool Store(const std::string& key, const uint8_t* bytes, size_t size);
    // The file that holds `key` (its name is a hash of the key: keys never become paths).
    static std::string PathFor(const std::string& key);
};
