// Web downloads of bytes and text from an address, each returning a handle that a routine polls.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/services/WebDownload.h"

class Downloader {
public:
    // What a download may hold in memory unless its caller says less (a caller knows its kind: a
    // picture needs a few megabytes, a video tens).
    static constexpr size_t kDefaultMaxBytes = size_t(128) << 20;

    virtual ~Downloader() = default;
    // Starts downloading `url` (http or https only; anything else finishes at once with an error). An
    // answer longer than `maxBytes` is cut off and the download fails, holding nothing.
    virtual std::shared_ptr<WebDownload> Get(const std::string& url, size_t maxBytes) = 0;
    std::shared_ptr<WebDownload> Get(const std::string& url) { return Get(url, kDefaultMaxBytes); }
};
