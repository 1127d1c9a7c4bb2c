// Where promotion videos are kept between runs: one plain file name per address, in the "VideoCache"
// folder of the data folder, written whole or not at all.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace Tovrin::CrossPromotion {

class VideoCache {
public:
    static constexpr const char* kFolderName = "VideoCache";
    static constexpr size_t kMaxNameLength = 96;

    // The address's last path part as a plain file name: query and fragment dropped, only letters,
    // digits, '.', '-' and '_' kept (anything else becomes '_'), no leading dot, no "..", and at most
    // kMaxNameLength characters (a longer or empty name becomes a fixed-length one made from the
    // address, so two long addresses do not share a file). Never empty, never a path.
    static std::string FileName(const std::string& url);
    // The cache folder (not created here).
    static std::string Folder();
    // Folder() + "/" + FileName(url).
    static std::string PathFor(const std::string& url);
    // Writes `bytes` to a temporary file in the cache folder (created when missing) and renames it to
    // `path` only once everything is written; on failure nothing is left at `path` or beside it.
    static bool Store(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace Tovrin::CrossPromotion
