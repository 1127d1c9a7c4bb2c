// Desktop downloader. Handles are kept weakly so an abandoned download does not stay alive here,
// and so shutdown can finish every unfinished one and no routine waits forever.
#include "engine/services/DesktopDownloader.h"

#include <algorithm>
#include <utility>

#include "engine/services/Http.h"
#include "engine/services/Url.h"

// Runs each download as a job on a worker pool and reports through a shared handle. Get checks the
// address, notes the handle weakly in a list guarded by the mutex and posts Run, which holds a
// worker until Http::Perform returns and then finishes the handle. The destructor aborts handles
// still alive, stops the workers, then finishes the handles.
DesktopDownloader::DesktopDownloader() : DesktopDownloader(Settings{}) {}

DesktopDownloader::DesktopDownloader(Settings settings)
    : settings_(settings), workers_(std::max(1, settings.threads)) {}

DesktopDownloader::~DesktopDownloader() {
    std::vector<std::shared_ptr<WebDownload>> open;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& weak : started_)
            if (auto d = weak.lock()) open.push_back(std::move(d));
        started_.clear();
    }
    for (auto& d : open) d->Abort();
    // Posted jobs use this object's settings, so the workers stop before any member is destroyed.
    workers_.Shutdown();
    for (auto& d : open) d->Finish(0, {}, "aborted");  // queued ones never started
}

std::shared_ptr<WebDownload> DesktopDownloader::Get(const std::string& url, size_t maxBytes) {
    auto download = std::make_shared<WebDownload>(url);
    if (!Url::IsWeb(url)) {
        download->Finish(0, {}, "unsupported address (only http and https are allowed)");
        return download;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Pruned on each accepted request, so the list does not keep an entry for every past
        // download.
        std::erase_if(started_, [](const std::weak_ptr<WebDownload>& w) {
            auto d = w.lock();
            return !d || d->isDone();
        });
        started_.push_back(download);
    }
    // A caller can lower the limit but not raise it: 200 MB asked against the default setting
    // gives 128 MB.
    const size_t most = std::min(maxBytes, settings_.maxBytes);
    workers_.Post([this, download, most] { Run(download, most); });
    return download;
}

void DesktopDownloader::Run(const std::shared_ptr<WebDownload>& download, size_t maxBytes) {
    if (download->abortRequested()) {
        download->Finish(0, {}, "aborted");
        return;
    }
    Http::Request request;
    request.url = download->url();
    request.connectTimeoutMs = settings_.connectTimeoutMs;
    request.timeoutMs = settings_.timeoutMs;
    request.maxBytes = maxBytes;
    request.cancel = &download->abortFlag();
    Http::Response response = Http::Perform(request);
    download->Finish(response.status, std::move(response.body), std::move(response.error));
}
