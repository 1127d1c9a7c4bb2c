// Desktop downloads through libcurl on a few worker threads, bounded in time and size.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "engine/services/Downloader.h"
#include "engine/services/WorkerPool.h"

class DesktopDownloader : public Downloader {
public:
    struct Settings {
        long connectTimeoutMs = 10000;
        long timeoutMs = 120000;  // whole transfer (promotion videos are a few megabytes)
        size_t maxBytes = kDefaultMaxBytes;  // the most any one download may ask for
        int threads = 4;  // downloads that run at the same time
    };

    DesktopDownloader();
    explicit DesktopDownloader(Settings settings);
    // Aborts every unfinished download (each finishes with "aborted") and stops the workers.
    ~DesktopDownloader() override;

    using Downloader::Get;
    std::shared_ptr<WebDownload> Get(const std::string& url, size_t maxBytes) override;

private:
    void Run(const std::shared_ptr<WebDownload>& download, size_t maxBytes);

    const Settings settings_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<WebDownload>> started_;
    WorkerPool workers_;
};
