// AssetCache: one file per entry: "DCNTART2", then the code version, the key, the payload's length and
// checksum (lengths as 32- and 64-bit little-endian integers), then the payload. The checksum is FNV-1a
// taken over 8-byte words (then the last few bytes one by one): eight times fewer steps than over
// bytes, which matters for the music's tens of megabytes.
#include "engine/AssetCache.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {
constexpr char kMagic[8] = {'D', 'C', 'N', 'T', 'A', 'R', 'T', '2'};
constexpr uint64_t kMaxPayload = 256ull << 20;  // nothing the game makes comes near this

struct Config {
    std::mutex lock;
    std::string folder, version;
    uint64_t minimumFree = 64ull << 20;
    // Why writing stopped, once a write failed (nothing is written again until the next Open), and
    // the causes already told, so a whole run says each once.
    std::string stopped;
    std::set<std::string> told;
};
Config& C() {
    static Config* c = new Config();  // workers may still use it while the program ends
    return *c;
}
// Goes up once per write, so two threads storing the same key get different temporary names.
std::atomic<uint64_t> g_tempCounter{0};

constexpr uint64_t kFnvStart = 1469598103934665603ull, kFnvPrime = 1099511628211ull;
// `h` carries the checksum of what came before, so a long payload can be checked a piece at a time
// (in pieces whose sizes are multiples of 8).
uint64_t Fnv1a(const uint8_t* data, size_t n, uint64_t h = kFnvStart) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        h ^= word;
        h *= kFnvPrime;
    }
    for (; i < n; ++i) {
        h ^= data[i];
        h *= kFnvPrime;
    }
    return h;
}

// Entry file names: FNV-1a over the key's bytes (kept as it always was, so a new build writes over the
// files an older one left instead of beside them).
uint64_t NameHash(const std::string& key) {
    uint64_t h = kFnvStart;
    for (unsigned char c : key) {
        h ^= c;
        h *= kFnvPrime;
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
        c.stopped.clear();
        c.told.clear();
    }
    // Half-written entries of runs that ended mid-write; a minute's grace for another running copy.
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.find(".art.tmp") == std::string::npos) continue;
        const auto when = fs::last_write_time(e.path(), ec);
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

std::string AssetCache::PathFor(const std::string& key) {
    Config& c = C();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.folder.empty()) return "";
    return (fs::path(c.folder) / (Hex(NameHash(key)) + ".art")).string();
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

namespace {
// Opens the file of `key` in the open cache and reads its header: on success the file stands at the
// payload, with its length and checksum given. Otherwise says what was wrong (nothing when the cache
// is off or there is no file); `path` is set whenever the cache is on.
FILE* OpenEntryFile(const std::string& key, std::string& path, uint64_t& length, uint64_t& checksum,
                    const char*& problem) {
    problem = nullptr;
    std::string version;
    {
        Config& c = C();
        std::lock_guard<std::mutex> guard(c.lock);
        if (c.folder.empty()) return nullptr;
        version = c.version;
    }
    path = AssetCache::PathFor(key);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;  // not made yet
    char magic[8];
    std::string storedVersion, storedKey;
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
    if (problem) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

void Report(const std::string& path, const char* problem, const std::string& key) {
    Log::Info("cache: " + path + " " + problem + "; making \"" + key + "\" again");
}
}  // namespace

bool AssetCache::LoadInto(const std::string& key, const std::function<uint8_t*(size_t)>& into) {
    std::string path;
    uint64_t length = 0, checksum = 0;
    const char* problem = nullptr;
    FILE* f = OpenEntryFile(key, path, length, checksum, problem);
    if (f) {
        const size_t n = static_cast<size_t>(length);
        uint8_t* target = into(n);
        uint8_t extra = 0;
        if (!target && n > 0)
            problem = "does not fit";
        else if (!ReadExact(f, target, n) || std::fread(&extra, 1, 1, f) != 0 || Fnv1a(target, n) != checksum)
            problem = "is damaged";
        std::fclose(f);
    }
    if (problem) Report(path, problem, key);
    return f && !problem;
}

AssetCache::Entry::~Entry() {
    if (fd_ >= 0) ::close(fd_);
}

bool AssetCache::Entry::ReadAt(uint64_t offset, void* into, size_t n) const {
    if (offset > size_ || n > size_ - offset) return false;
    auto* out = static_cast<uint8_t*>(into);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(start_ + offset));
        if (got <= 0) return false;
        out += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool AssetCache::Holds(const std::string& key) {
    std::string path;
    uint64_t length = 0, checksum = 0;
    const char* problem = nullptr;
    FILE* f = OpenEntryFile(key, path, length, checksum, problem);
    if (f) std::fclose(f);
    return f != nullptr;
}

std::unique_ptr<AssetCache::Entry> AssetCache::OpenEntry(const std::string& key) {
    std::string path;
    uint64_t length = 0, checksum = 0;
    const char* problem = nullptr;
    FILE* f = OpenEntryFile(key, path, length, checksum, problem);
    if (!f) {
        if (problem) Report(path, problem, key);
        return nullptr;
    }
    // The whole payload is checked once, a piece at a time, before anything plays from it.
    std::unique_ptr<Entry> entry(new Entry());
    entry->start_ = static_cast<uint64_t>(std::ftell(f));
    entry->size_ = length;
    uint64_t h = kFnvStart, left = length;
    std::vector<uint8_t> piece(64 * 1024);
    while (!problem && left > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
        if (!ReadExact(f, piece.data(), n)) {
            problem = "is damaged";
            break;
        }
        h = Fnv1a(piece.data(), n, h);
        left -= n;
    }
    uint8_t extra = 0;
    if (!problem && (std::fread(&extra, 1, 1, f) != 0 || h != checksum)) problem = "is damaged";
    if (!problem) {
        entry->fd_ = ::dup(fileno(f));
        if (entry->fd_ < 0) problem = "cannot be opened";
    }
    std::fclose(f);
    if (problem) {
        Report(path, problem, key);
        return nullptr;
    }
    return entry;
}

bool AssetCache::Store(const std::string& key, const std::vector<uint8_t>& bytes) {
    return Store(key, bytes.data(), bytes.size());
}

uint64_t AssetCache::MinimumFreeBytes() {
    Config& c = C();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.minimumFree;
}

void AssetCache::SetMinimumFreeBytes(uint64_t bytes) {
    Config& c = C();
    std::lock_guard<std::mutex> guard(c.lock);
    c.minimumFree = bytes;
}

namespace {
// One line per cause per Open: a full disk must not turn into a line for every picture made.
void TellOnce(const std::string& cause, const std::string& line) {
    {
        Config& c = C();
        std::lock_guard<std::mutex> guard(c.lock);
        if (!c.told.insert(cause).second) return;
    }
    Log::Warning(line);
}
}  // namespace

bool AssetCache::Store(const std::string& key, const uint8_t* bytes, size_t size) {
    return Store(key, size, [bytes, size](const Writer& write) { return size == 0 || write(bytes, size); });
}

bool AssetCache::Store(const std::string& key, uint64_t size,
                       const std::function<bool(const Writer&)>& make) {
    std::string folder, version, stopped;
    uint64_t minimumFree = 0;
    {
        Config& c = C();
        std::lock_guard<std::mutex> guard(c.lock);
        if (c.folder.empty()) return false;
        folder = c.folder;
        version = c.version;
        stopped = c.stopped;
        minimumFree = c.minimumFree;
    }
    if (!stopped.empty()) return false;  // a failed write is not tried again and again
    std::vector<uint8_t> header(kMagic, kMagic + 8);
    PutString(header, version);
    PutString(header, key);
    PutU64(header, size);
    // The checksum is written over this placeholder once the whole payload has gone by.
    const size_t checksumAt = header.size();
    PutU64(header, 0);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The cache can always be made again; the player's progress cannot. Leave the disk's last space
    // to the preference store.
    struct statvfs disk {};
    const std::string probe = fs::is_directory(folder, ec) ? folder : fs::path(folder).parent_path().string();
    if (statvfs(probe.c_str(), &disk) == 0) {
        const uint64_t free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
        if (free < minimumFree || free - minimumFree < header.size() + size) {
            TellOnce("space", "cache: only " + std::to_string(free >> 20) + " MB free on the disk of " +
                                  folder +
                                  "; made pictures and sounds are not kept until there is more room");
            return false;
        }
    }
    const std::string path = PathFor(key);
    // A name no other thread or process uses at the same moment.
    const std::string temp = path + ".tmp" + std::to_string(++g_tempCounter) + "-" +
                             std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    errno = 0;
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(header.data(), 1, header.size(), f) == header.size();
    bool made = false;
    if (ok) {
        // The payload goes through a staging buffer so the checksum runs over whole 8-byte words
        // however the maker cuts its pieces.
        constexpr size_t kStage = 64 * 1024;  // a multiple of 8
        std::vector<uint8_t> staged;
        staged.reserve(kStage);
        uint64_t h = kFnvStart, written = 0;
        auto flush = [&]() {
            h = Fnv1a(staged.data(), staged.size(), h);
            ok = ok && std::fwrite(staged.data(), 1, staged.size(), f) == staged.size();
            written += staged.size();
            staged.clear();
            return ok;
        };
        const Writer write = [&](const uint8_t* piece, size_t n) {
            while (n > 0) {
                const size_t take = std::min(n, kStage - staged.size());
                staged.insert(staged.end(), piece, piece + take);
                piece += take;
                n -= take;
                if (staged.size() == kStage && !flush()) return false;
            }
            return true;
        };
        // A maker that stops or gives another length than it promised leaves nothing behind, but
        // only a refused write stops the cache.
        made = make(write) && written + staged.size() == size;
        ok = ok && (!made || flush());
        std::vector<uint8_t> sum;
        PutU64(sum, h);
        if (made)
            ok = ok && std::fseek(f, static_cast<long>(checksumAt), SEEK_SET) == 0 &&
                 std::fwrite(sum.data(), 1, sum.size(), f) == sum.size();
    }
    if (f) ok = std::fclose(f) == 0 && ok;
    if (ok && !made) {
        fs::remove(temp, ec);
        return false;
    }
    if (ok) {
        fs::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        const std::string why = errno ? std::strerror(errno) : "unknown reason";
        fs::remove(temp, ec);
        {
            Config& c = C();
            std::lock_guard<std::mutex> guard(c.lock);
            if (c.folder == folder) c.stopped = why;
        }
        TellOnce("write", "cache: could not write " + path + " (" + why +
                              "); nothing more is kept in the cache this run, and what is not there is made "
                              "again when needed");
    }
    return ok;
}
