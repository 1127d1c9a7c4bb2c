// AssetCache: one file per entry: "DCNTART1", then the code version, the key, the payload's length and
// FNV-1a checksum (lengths as 32- and 64-bit little-endian integers), then the payload.
#include "engine/AssetCache.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {
// Keeps made byte blocks on disk, one file per key, and gives one back only when its header and
// checksum agree with what is asked for. Open sets the folder and version that the other calls
// use; Load and Store copy what they need under the lock and do their file work after releasing
// it, so a slow disk does not hold up other threads. LoadInto checks the fields in the order Store
// writes them, so the two must change together.
constexpr char kMagic[8] = {'D', 'C', 'N', 'T', 'A', 'R', 'T', '1'};
constexpr uint64_t kMaxPayload = 256ull << 20;  // nothing the game makes comes near this

struct Config {
    std::mutex lock;
    std::string folder, version;
};
Config& C() {
    static Config* c = new Config();  // workers may still use it while the program ends
    return *c;
}
// Goes up once per write, so two threads storing the same key get different temporary names.
std::atomic<uint64_t> g_tempCounter{0};

// Serves both the file names and the payload checksum: a change here makes existing entries
// unfindable. Unsigned overflow wraps by design, and with n == 0 the data pointer is not read.
uint64_t Fnv1a(const uint8_t* data, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Shifting gives the same bytes on any machine: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length goes first and no terminator follows, so "v1" becomes 02 00 00 00 76 31 and a key may
// contain zero bytes.
void PutString(std::vector<uint8_t>& out, const std::string& s) {
    PutU32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Reads exactly `n` bytes or fails.
bool ReadExact(FILE* f, void* into, size_t n) {
    // Zero bytes succeed without touching `into`, which lets an empty payload have a null target.
    return n == 0 || std::fread(into, 1, n, f) == n;
}
bool ReadU32(FILE* f, uint32_t& v) {
    uint8_t b[4];
    if (!ReadExact(f, b, 4)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return true;
}
bool ReadU64(FILE* f, uint64_t& v) {
    uint8_t b[8];
    if (!ReadExact(f, b, 8)) return false;
    v = 0;
    // Widened before the shift, since shifting a plain int by 32 or more is undefined.
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return true;
}
bool ReadString(FILE* f, std::string& s, uint32_t most) {
    uint32_t n = 0;
    // Tested before the string is sized, so a damaged length cannot ask for gigabytes. LoadInto
    // allows 1024 bytes for the version and 65536 for the key.
    if (!ReadU32(f, n) || n > most) return false;
    s.assign(n, '\0');
    return ReadExact(f, s.data(), n);
}

std::string Hex(uint64_t v) {
    // Sixteen digits and the terminator; zero padding keeps names equally long, so 255 gives
    // 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}
}  // namespace

void AssetCache::Open(const std::string& wanted, const std::string& version) {
#ifdef __EMSCRIPTEN__
    // In a browser the data folder is held in memory and mirrored to IndexedDB, so a cache of the made
    // pictures and music would cost more memory than the time it saves: it stays off there.
    const std::string folder;
    (void)wanted;
#else
    const std::string& folder = wanted;
#endif
    {
        Config& c = C();
        std::lock_guard<std::mutex> guard(c.lock);
        c.folder = folder;
        c.version = version;
    }
    // Half-written entries of runs that ended mid-write; a minute's grace for another running copy.
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        // Matches the names Store builds (hash, ".art", ".tmp", counter); finished entries end in
        // ".art" and are left alone.
        if (name.find(".art.tmp") == std::string::npos) continue;
        const auto when = fs::last_write_time(e.path(), ec);
        // When the time could not be read, for instance because another copy just renamed the
        // file, `when` means nothing and the file is left.
        if (!ec && now - when > std::chrono::minutes(1)) fs::remove(e.path(), ec);
    }
}

void AssetCache::Close() {
    // The empty folder is the off state; entries already on disk stay there.
    Open("", "");
}

bool AssetCache::enabled() {
    Config& c = C();
    std::lock_guard<std::mutex> guard(c.lock);
    return !c.folder.empty();
}

// Takes the lock itself, and std::mutex is not recursive, so callers must have released it first.
std::string AssetCache::PathFor(const std::string& key) {
    Config& c = C();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.folder.empty()) return "";
    // Two keys with the same hash share one file: the later Store replaces the earlier entry, and
    // LoadInto tells them apart by the stored key.
    return (fs::path(c.folder) /
            (Hex(Fnv1a(reinterpret_cast<const uint8_t*>(key.data()), key.size())) + ".art"))
        .string();
}

std::optional<std::vector<uint8_t>> AssetCache::Load(const std::string& key) {
    std::vector<uint8_t> payload;
    if (!LoadInto(key, [&payload](size_t n) {
            payload.resize(n);
            return payload.data();
        }))
        return std::nullopt;
    return payload;
}

bool AssetCache::LoadInto(const std::string& key, const std::function<uint8_t*(size_t)>& into) {
    std::string version;
    {
        Config& c = C();
        std::lock_guard<std::mutex> guard(c.lock);
        if (c.folder.empty()) return false;
        version = c.version;
    }
    const std::string path = PathFor(key);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;  // not made yet
    // Set by the first check that fails; every outcome after the open then reaches the single
    // fclose below.
    const char* problem = nullptr;
    char magic[8];
    std::string storedVersion, storedKey;
    uint64_t length = 0, checksum = 0;
    if (!ReadExact(f, magic, 8) || std::memcmp(magic, kMagic, 8) != 0)
        problem = "is not a cache file";
    else if (!ReadString(f, storedVersion, 1024) || !ReadString(f, storedKey, 1 << 16))
        problem = "is damaged";
    else if (storedVersion != version)
        problem = "was made by another version";
    else if (storedKey != key)
        problem = "holds another entry";
    else if (!ReadU64(f, length) || !ReadU64(f, checksum) || length > kMaxPayload)
        problem = "is damaged";
    else {
        const size_t n = static_cast<size_t>(length);
        // Called at most once, after version, key and the size limit have passed, so a caller
        // never allocates for a length above kMaxPayload.
        uint8_t* target = into(n);
        // Reading one more byte must fail: a file that goes on after its payload counts as
        // damaged.
        uint8_t extra = 0;
        if (!target && n > 0)
            problem = "does not fit";
        else if (!ReadExact(f, target, n) || std::fread(&extra, 1, 1, f) != 0 || Fnv1a(target, n) != checksum)
            problem = "is damaged";
    }
    std::fclose(f);
    if (problem) {
        Log::Info("cache: " + path + " " + problem + "; making \"" + key + "\" again");
        return false;
    }
    return true;
}

bool AssetCache::Store(const std::string& key, const std::vector<uint8_t>& bytes) {
    return Store(key, bytes.data(), bytes.size());
}

bool AssetCache::Store(const std::string& key, const uint8_t* bytes, size_t size) {
    std::string folder, version;
    {
        Config& c = C();
        std::lock_guard<std::mutex> guard(c.lock);
        if (c.folder.empty()) return false;
        folder = c.folder;
        version = c.version;
    }
    std::vector<uint8_t> header(kMagic, kMagic + 8);
    PutString(header, version);
    PutString(header, key);
    PutU64(header, size);
    PutU64(header, Fnv1a(bytes, size));
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string path = PathFor(key);
    // A name no other thread or process uses at the same moment.
    const std::string temp = path + ".tmp" + std::to_string(++g_tempCounter) + "-" +
                             std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
              (size == 0 || std::fwrite(bytes, 1, size, f) == size);
    // fclose stands first so that it runs even after a failed write; it also flushes, and a full
    // disk may show only here.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (ok) {
        // The temporary file lies in the same folder as the entry because a rename cannot cross
        // file systems.
        fs::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
        Log::Info("cache: could not write " + path + "; \"" + key + "\" is made again next time");
    }
    return ok;
}
