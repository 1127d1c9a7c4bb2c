// The cache name comes from outside (the configured address), so it is rebuilt from a short list of
// safe characters rather than filtered for bad ones.
#include "services/promotion/VideoCache.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/Platform.h"

namespace Tovrin::CrossPromotion {

namespace {

std::string Hex64(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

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

}  // namespace

std::string VideoCache::FileName(const std::string& url) {
    std::string address = url.substr(0, url.find_first_of("?#"));
    const size_t slash = address.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? address : address.substr(slash + 1);

    std::string name;
    for (unsigned char c : last) {
        const char kept = Safe(c) ? static_cast<char>(c) : '_';
        if (kept == '.' && !name.empty() && name.back() == '.') continue;  // no ".."
        name += kept;
    }
    while (!name.empty() && name.front() == '.') name.erase(0, 1);
    bool meaningful = false;
    for (unsigned char c : name) meaningful = meaningful || std::isalnum(c);

    if (meaningful && name.size() <= kMaxNameLength) return name;
    // Too long, or nothing left: a name of fixed length from the whole address, keeping a short
    // extension so players and tools still see what the file is.
    std::string extension;
    if (meaningful) {
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && name.size() - dot <= 6) extension = name.substr(dot);
    }
    const std::string stem = meaningful ? name.substr(0, 48) : std::string("video");
    std::string fixed = stem + "-" + Hex64(Fnv1a(address)) + extension;
    while (!fixed.empty() && fixed.front() == '.') fixed.erase(0, 1);
    return fixed;
}

std::string VideoCache::Folder() {
    return Platform::DataPath() + "/" + kFolderName;
}

std::string VideoCache::PathFor(const std::string& url) {
    return Folder() + "/" + FileName(url);
}

bool VideoCache::Store(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    const fs::path target(path);
    fs::create_directories(target.parent_path(), ec);
    if (ec) return fail("cannot make the cache folder: " + ec.message());
    // A leading dot: never a cache name, so a half-written file is never taken for a video.
    const fs::path part = target.parent_path() / ("." + target.filename().string() + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        if (out) out.flush();
        if (!out) {
            out.close();
            fs::remove(part, ec);
            return fail("cannot write the cache file");
        }
    }
    fs::rename(part, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return fail("cannot place the cache file: " + ec.message());
    }
    return true;
}

}  // namespace Tovrin::CrossPromotion
