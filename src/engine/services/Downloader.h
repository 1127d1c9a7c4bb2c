// Web downloads of bytes and text from an address, each returning a handle that a routine polls.
#pragma once
#include <memory>
#include <string>

#include "engine/services/WebDownload.h"

class Downloader {
public:
    virtual ~Downloader() = default;
    // Starts downloading `url` (http or https only; anything else finishes at once with an error).
    virtual std::shared_ptr<WebDownload> Get(const std::string& url) = 0;
};
