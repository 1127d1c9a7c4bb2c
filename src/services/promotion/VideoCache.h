// Where promotion videos are kept between runs: one file per address in the "VideoCache" folder of the
// data folder, named readably and told apart by a hash of the whole address, written whole or not at
// all, checked again whenever it is used, and the least recently used dropped beyond a total size.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace Tovrin::CrossPromotion {

class VideoCache {
public:
    static constexpr const char* kFolderName = "VideoCache";
    static constexpr size_t kMaxNameLength = 96;

    // A readable part of the address's last path part (letters, digits, '.', '-' and '_' only, no
    // leading dot, no "..") then "-" and a short hash of the whole address but its fragment (so
    // ".../spring/promo.mp4", ".../autumn/promo.mp4" and "promo.mp4?v=2" are three files), then its
    // extension. At most kMaxNameLength characters; never empty, never a path.
    static std::string FileName(const std::string& url);
    // The cache folder (not created here).
    static std::string Folder();
    // Folder() + "/" + FileName(url).
    static std::string PathFor(const std::string& url);

    // Whether `bytes` are a whole video file: an MP4/QuickTime file whose boxes run exactly to its end,
    // or a WebM/Matroska file whose segment fits in it. A web page, an error text or a file cut short
    // is not.
    static bool IsWholeVideo(std::span<const uint8_t> bytes);
    // The same for a file on disk (read in place, not loaded).
    static bool IsWholeVideoFile(const std::string& path);

    // Writes `bytes` (a whole video, else refused) to a fresh temporary file in the cache folder
    // (created when missing) and renames it to `path` once everything is written; on failure nothing
    // is left at `path` or beside it. Then drops the least recently used other files until the folder
    // holds at most `maxTotalBytes`.
    static bool Store(const std::string& path, std::span<const uint8_t> bytes, uint64_t maxTotalBytes,
                      std::string* error = nullptr);
    // Marks a cached file as just used, so it is the last to go.
    static void Touch(const std::string& path);
    // Drops the least recently used files of the folder (and temporary files older than a minute)
    // until at most `maxTotalBytes` are kept; `keep` is never dropped.
    static void Evict(uint64_t maxTotalBytes, const std::string& keep = "");
};

}  // namespace Tovrin::CrossPromotion
