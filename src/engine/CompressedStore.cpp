// Entries deflated with zlib at its fastest level: the made pictures this keeps are mostly flat colour
// and edges, a tenth of their size or less, and making them again would take far longer than inflating.
#include "engine/CompressedStore.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace {
struct Entry {
    uint64_t size = 0;  // inflated
    std::vector<uint8_t> packed;
};
std::mutex g_lock;
std::map<std::string, Entry>& Entries() {
    static std::map<std::string, Entry> entries;
    return entries;
}
size_t g_held = 0;

// Output goes through a small piece on the stack, so no buffer of the whole entry's size is ever made.
constexpr size_t kPiece = 16384;
}  // namespace

bool CompressedStore::Store(const std::string& key, uint64_t size,
                            const std::function<bool(const Writer&)>& make) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
    std::vector<uint8_t> packed;
    uint64_t given = 0;
    bool ok = true;
    uint8_t out[kPiece];
    auto pump = [&](int flush) {
        do {
            z.next_out = out;
            z.avail_out = kPiece;
            const int r = deflate(&z, flush);
            if (r == Z_STREAM_ERROR) return false;
            packed.insert(packed.end(), out, out + (kPiece - z.avail_out));
        } while (z.avail_out == 0);
        return true;
    };
    const bool made = make([&](const uint8_t* piece, size_t n) {
        if (!ok) return false;
        given += n;
        // zlib counts in 32 bits: a large piece goes in a few times.
        while (ok && n > 0) {
            const uInt step = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
            z.next_in = const_cast<Bytef*>(piece);
            z.avail_in = step;
            ok = pump(Z_NO_FLUSH);
            piece += step;
            n -= step;
        }
        return ok;
    });
    ok = ok && made && given == size && pump(Z_FINISH);
    deflateEnd(&z);
    if (!ok) return false;
    packed.shrink_to_fit();
    std::lock_guard<std::mutex> guard(g_lock);
    Entry& e = Entries()[key];
    g_held -= e.packed.size();
    e.size = size;
    e.packed = std::move(packed);
    g_held += e.packed.size();
    return true;
}

bool CompressedStore::Holds(const std::string& key) {
    std::lock_guard<std::mutex> guard(g_lock);
    return Entries().count(key) != 0;
}

bool CompressedStore::LoadInto(const std::string& key, const std::function<uint8_t*(size_t bytes)>& into) {
    // Entries are never changed in place, only replaced: a copy of the packed bytes is taken under the
    // lock so that inflating (the slow part) runs outside it.
    std::vector<uint8_t> packed;
    uint64_t size = 0;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = Entries().find(key);
        if (it == Entries().end()) return false;
        size = it->second.size;
        packed = it->second.packed;
    }
    if (size > SIZE_MAX) return false;
    uint8_t* at = into(static_cast<size_t>(size));
    if (!at && size > 0) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    uint64_t left = size;
    uint8_t spare = 0;
    int r = Z_OK;
    while (r == Z_OK) {
        // Once every byte is in, only the stream's end may follow: one byte more is a damaged entry.
        const uInt step = left > 0 ? static_cast<uInt>(std::min<uint64_t>(left, 1u << 30)) : 1;
        z.next_out = left > 0 ? at : &spare;
        z.avail_out = step;
        r = inflate(&z, Z_NO_FLUSH);
        const uInt wrote = step - z.avail_out;
        if (left == 0 && wrote > 0) r = Z_DATA_ERROR;
        if (left > 0) {
            at += wrote;
            left -= wrote;
        }
    }
    inflateEnd(&z);
    return r == Z_STREAM_END && left == 0;
}

size_t CompressedStore::HeldBytes() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_held;
}

void CompressedStore::Clear() {
    std::lock_guard<std::mutex> guard(g_lock);
    Entries().clear();
    g_held = 0;
}
