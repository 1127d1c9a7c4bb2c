// CompressedStore: bytes kept deflated in memory under a key, for what would otherwise be held whole
// until it is needed where there is no cache folder to keep it in (the browser's data folder is itself
// held in memory). Safe from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class CompressedStore {
public:
    using Writer = std::function<bool(const uint8_t* piece, size_t n)>;
    // Deflates the `size` bytes that `make` hands to the writer it is given, a piece at a time, and
    // keeps them under `key` in place of what was there. Nothing is kept (and false returned) unless
    // `make` succeeds and gave exactly `size` bytes.
    static bool Store(const std::string& key, uint64_t size, const std::function<bool(const Writer&)>& make);
    static bool Holds(const std::string& key);
    // The bytes kept under `key`, inflated straight into storage of the caller's: `into(bytes)` returns
    // where that many bytes go (nullptr refuses any). False when nothing is kept under `key` or it
    // was refused, in which case what was written there means nothing.
    static bool LoadInto(const std::string& key, const std::function<uint8_t*(size_t bytes)>& into);
    // What all the entries take together, deflated.
    static size_t HeldBytes();
    static void Clear();
};
