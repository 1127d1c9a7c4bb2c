// The cache name comes from outside (the configured address), so it is rebuilt from a short list of
// safe characters rather than filtered for bad ones. A file is a video when its container says it is
// complete: a web page answered with 200, or a download cut short, is never cached or served.
#include "services/promotion/VideoCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "engine/Platform.h"

namespace Tovrin::CrossPromotion {

namespace fs = std::filesystem;

namespace {

constexpr size_t kStemLength = 48;
constexpr int kHashDigits = 12;

// FNV-1a: stable across runs and builds, so a cached file is found again next time.
uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool Safe(unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == '_';
}

bool HasAlnum(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c); });
}

// Reads `n` bytes at `offset`; false past the end.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* into, size_t n)>;

uint64_t Be(const uint8_t* b, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
    return v;
}

// MP4 and QuickTime: a chain of boxes (32-bit size and type, or size 1 and a 64-bit size, or size 0 for
// "to the end"), starting with "ftyp", that ends exactly at the end of the file.
bool WholeMp4(const ReadAt& read, uint64_t size) {
    uint64_t at = 0;
    int boxes = 0;
    while (at < size) {
        uint8_t head[16];
        if (size - at < 8 || !read(at, head, 8)) return false;
        uint64_t box = Be(head, 4);
        uint64_t headLength = 8;
        if (boxes == 0 && std::memcmp(head + 4, "ftyp", 4) != 0) return false;
        if (box == 1) {
            if (size - at < 16 || !read(at + 8, head + 8, 8)) return false;
            box = Be(head + 8, 8);
            headLength = 16;
        } else if (box == 0) {
            box = size - at;
        }
        if (box < headLength || box > size - at) return false;
        at += box;
        ++boxes;
    }
    return boxes >= 2;  // a type box alone holds no video
}

// EBML variable-length integer: the length is told by the first set bit. All ones means "unknown".
bool Vint(const ReadAt& read, uint64_t at, uint64_t size, bool keepMarker, uint64_t& value, int& length,
          bool& unknown) {
    uint8_t b[8];
    if (at >= size || !read(at, b, 1) || b[0] == 0) return false;
    length = 1;
    while (!(b[0] & (0x80 >> (length - 1)))) ++length;
    if (size - at < uint64_t(length) || !read(at, b, size_t(length))) return false;
    value = keepMarker ? b[0] : (b[0] & (0xFF >> length));
    bool allOnes = static_cast<uint8_t>(b[0] | (0xFF << (8 - length))) == 0xFF;
    for (int i = 1; i < length; ++i) {
        value = (value << 8) | b[i];
        allOnes = allOnes && b[i] == 0xFF;
    }
    unknown = !keepMarker && allOnes;
    return true;
}

// WebM and Matroska: the EBML header, then a Segment that fits in the file (one of unknown size, as a
// live recording writes it, runs to the end).
bool WholeMatroska(const ReadAt& read, uint64_t size) {
    uint64_t id = 0, length = 0;
    int idBytes = 0, lengthBytes = 0;
    bool unknown = false;
    if (!Vint(read, 0, size, true, id, idBytes, unknown) || id != 0x1A45DFA3) return false;
    if (!Vint(read, idBytes, size, false, length, lengthBytes, unknown) || unknown) return false;
    const uint64_t segmentAt = uint64_t(idBytes) + lengthBytes + length;
    if (segmentAt < length || segmentAt >= size) return false;
    if (!Vint(read, segmentAt, size, true, id, idBytes, unknown) || id != 0x18538067) return false;
    if (!Vint(read, segmentAt + idBytes, size, false, length, lengthBytes, unknown)) return false;
    if (unknown) return true;
    const uint64_t body = segmentAt + idBytes + lengthBytes;
    return length > 0 && body <= size && length <= size - body;
}

bool WholeVideo(const ReadAt& read, uint64_t size) {
    return WholeMp4(read, size) || WholeMatroska(read, size);
}

}  // namespace

std::string VideoCache::FileName(const std::string& url) {
    const std::string address = url.substr(0, url.find('#'));  // the fragment never reaches the server
    const std::string path = address.substr(0, address.find('?'));
    const size_t slash = path.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);

    std::string name;
    for (unsigned char c : last) {
        const char kept = Safe(c) ? static_cast<char>(c) : '_';
        if (kept == '.' && !name.empty() && name.back() == '.') continue;  // no ".."
        name += kept;
    }
    while (!name.empty() && name.front() == '.') name.erase(0, 1);
    std::string extension;
    if (const size_t dot = name.find_last_of('.');
        dot != std::string::npos && name.size() - dot <= 6 && HasAlnum(name.substr(dot))) {
        extension = name.substr(dot);
        name.erase(dot);
    }
    if (name.size() > kStemLength) name.resize(kStemLength);
    while (!name.empty() && (name.back() == '.' || name.back() == '-')) name.pop_back();
    if (!HasAlnum(name)) name = "video";

    char hash[kHashDigits + 1];
    std::snprintf(hash, sizeof hash, "%012llx",
                  static_cast<unsigned long long>(Fnv1a(address) & 0xFFFFFFFFFFFFull));
    return name + "-" + hash + extension;
}

std::string VideoCache::Folder() {
    return Platform::DataPath() + "/" + kFolderName;
}

std::string VideoCache::PathFor(const std::string& url) {
    return Folder() + "/" + FileName(url);
}

bool VideoCache::IsWholeVideo(std::span<const uint8_t> bytes) {
    return WholeVideo(
        [bytes](uint64_t offset, uint8_t* into, size_t n) {
            if (offset > bytes.size() || n > bytes.size() - offset) return false;
            std::memcpy(into, bytes.data() + offset, n);
            return true;
        },
        bytes.size());
}

bool VideoCache::IsWholeVideoFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    const bool whole =
        end > 0 && WholeVideo(
                       [fd](uint64_t offset, uint8_t* into, size_t n) {
                           return ::pread(fd, into, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
                       },
                       static_cast<uint64_t>(end));
    ::close(fd);
    return whole;
}

bool VideoCache::Store(const std::string& path, std::span<const uint8_t> bytes, uint64_t maxTotalBytes,
                       std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!IsWholeVideo(bytes)) return fail("not a whole video file");
    if (bytes.size() > maxTotalBytes) return fail("larger than the whole cache");
    std::error_code ec;
    const fs::path target(path);
    fs::create_directories(target.parent_path(), ec);
    if (ec) return fail("cannot make the cache folder: " + ec.message());
    // A leading dot: never a cache name. A name of this process's own, made exclusively, so another
    // copy of the game writing the same video, or a file planted there, is never written through.
    const fs::path part = target.parent_path() /
                          ("." + target.filename().string() + "." + std::to_string(::getpid()) + ".part");
    fs::remove(part, ec);
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::string("cannot write the cache file: ") + std::strerror(errno));
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (written != bytes.size() || !closed) {
        fs::remove(part, ec);
        return fail("cannot write the cache file");
    }
    fs::rename(part, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return fail("cannot place the cache file: " + ec.message());
    }
    Evict(maxTotalBytes, path);
    return true;
}

void VideoCache::Touch(const std::string& path) {
    std::error_code ec;
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
}

void VideoCache::Evict(uint64_t maxTotalBytes, const std::string& keep) {
    struct File {
        fs::path path;
        fs::file_time_type used;
        uint64_t size;
    };
    std::error_code ec;
    std::vector<File> files;
    uint64_t total = 0;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(Folder(), ec)) {
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        const auto used = fs::last_write_time(e.path(), ec);
        const std::string name = e.path().filename().string();
        if (name.size() > 5 && name.front() == '.' && name.ends_with(".part")) {
            if (!ec && now - used > std::chrono::minutes(1)) fs::remove(e.path(), ec);  // left by a kill
            continue;
        }
        const uint64_t size = e.file_size(ec);
        if (ec) continue;
        files.push_back({e.path(), used, size});
        total += size;
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    const fs::path kept = fs::path(keep).lexically_normal();
    for (const File& f : files) {
        if (total <= maxTotalBytes) break;
        if (!keep.empty() && f.path.lexically_normal() == kept) continue;
        if (fs::remove(f.path, ec)) total -= f.size;
    }
}

}  // namespace Tovrin::CrossPromotion
