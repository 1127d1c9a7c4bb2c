// Downloads are polled by routines of the controller, so every callback runs on the main thread.
#include "services/promotion/CrossPromotionController.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/ImageDecoder.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Routine.h"
#include "engine/services/SchemeHandlers.h"
#include "engine/services/Services.h"
#include "engine/services/Url.h"
#include "services/promotion/VideoCache.h"

namespace Tovrin::CrossPromotion {

namespace {

// Keeps the promotion content and fetches its pictures, texts and videos. SetUrl stores the
// addresses, writes the switches to Prefs and requests the icon and banner. Every transfer goes
// through Download, which starts a routine that waits for the end and then hands the finished
// download to a callback; pictures are then decoded, and videos go through the file cache.
// Callbacks that touch the controller hold a handle to it, because it may be gone when they run.
// Request numbers for pictures and a waiting list per video file keep overlapping requests apart.
bool Succeeded(const WebDownload& d) {
    return d.error().empty() && d.responseCode() >= 200 && d.responseCode() < 300;
}

// Meant for a download that did not succeed: a transport error takes precedence, otherwise the
// status is the reason, such as "HTTP 404".
std::string Failure(const WebDownload& d) {
    return d.error().empty() ? "HTTP " + std::to_string(d.responseCode()) : d.error();
}

// The first wait comes before the first look, so even a download finished at once is answered in a
// later frame: callers never see their callback run inside their own call.
Routine WaitForDownload(std::shared_ptr<WebDownload> download, std::function<void(const WebDownload&)> done) {
    // Both parameters are taken by value so that the coroutine frame owns them; references would
    // dangle once the caller returned, while the routine was still suspended.
    do {
        co_await NextFrame();
    } while (!download->isDone());
    done(*download);
}

// Gives an answer that is ready at once, such as a cached video, the same later-frame timing as a
// real download.
Routine NextFrameThen(std::function<void()> action) {
    co_await NextFrame();
    action();
}

}  // namespace

// ---- stored switches -------------------------------------------------------------------------

int CrossPromotionController::EnableVideoOnStart() {
    // Here and in the getters below, a switch that was never stored reads as 0, which means off.
    return Prefs::GetInt("EnableVideoOnStart", 0);
}
int CrossPromotionController::EnableVideoOnEndgame() {
    return Prefs::GetInt("EnableVideoOnEndgame", 0);
}
int CrossPromotionController::EnableIconOnMenu() {
    return Prefs::GetInt("EnableIconOnMenu", 0);
}
int CrossPromotionController::EnableIconOnEndgame() {
    return Prefs::GetInt("EnableIconOnEndgame", 0);
}
int CrossPromotionController::EnableBannerOnSetting() {
    return Prefs::GetInt("EnableBannerOnSetting", 0);
}
int CrossPromotionController::EnableBannerOnEndGame() {
    return Prefs::GetInt("EnableBannerOnEndGame", 0);
}
void CrossPromotionController::SetEnableVideoOnStart(int v) {
    Prefs::SetInt("EnableVideoOnStart", v);
}
void CrossPromotionController::SetEnableVideoOnEndgame(int v) {
    Prefs::SetInt("EnableVideoOnEndgame", v);
}
void CrossPromotionController::SetEnableIconOnMenu(int v) {
    Prefs::SetInt("EnableIconOnMenu", v);
}
void CrossPromotionController::SetEnableIconOnEndgame(int v) {
    Prefs::SetInt("EnableIconOnEndgame", v);
}
void CrossPromotionController::SetEnableBannerOnSetting(int v) {
    Prefs::SetInt("EnableBannerOnSetting", v);
}
void CrossPromotionController::SetEnableBannerOnEndGame(int v) {
    Prefs::SetInt("EnableBannerOnEndGame", v);
}

// ---- content ----------------------------------------------------------------------------------

void CrossPromotionController::SetUrl(const std::string& icon, const std::string& banner,
                                      const std::string& video, const std::string& videoEnd,
                                      const std::string& android, const std::string& ios, int startVideo,
                                      int endVideo, int menuIcon, int endIcon, int settingBanner,
                                      int endgameBanner, int enable) {
    // The addresses live only in this object, while the switches below go to Prefs and are still
    // there in the next run before any configuration arrives.
    iconURL = icon;
    bannerURL = banner;
    videoURL = video;
    videoURLEndgame = videoEnd;
    AndroidAppPackage = android;
    IOSAppID = ios;

    {
        // The six switches are one configuration: a kill keeps all of them or none.
        Prefs::Batch batch;
        SetEnableVideoOnStart(startVideo);
        SetEnableVideoOnEndgame(endVideo);
        SetEnableIconOnMenu(menuIcon);
        SetEnableIconOnEndgame(endIcon);
        SetEnableBannerOnSetting(settingBanner);
        SetEnableBannerOnEndGame(endgameBanner);
    }

    // An empty address starts nothing, so the slot's last request (and its picture) stands.
    Handle<CrossPromotionController> self(this);
    if (!iconURL.empty()) {
        // Numbers the request so that a late answer can be recognised. If a first call gets 1 and
        // a second gets 2, the first picture arriving last compares 1 with 2 and is dropped.
        const int request = ++iconRequest_;
        FetchImage(iconURL, [self, request](std::shared_ptr<Texture> image, bool decoded) {
            CrossPromotionController* c = self.get();
            // The decoded check matters because a failed request still delivers a 1x1 placeholder,
            // which would otherwise replace the current icon.
            if (c && decoded && request == c->iconRequest_) c->appIcon = std::move(image);
        });
    }
    if (!bannerURL.empty()) {
        const int request = ++bannerRequest_;
        FetchImage(bannerURL, [self, request](std::shared_ptr<Texture> image, bool decoded) {
            // The banner counts its requests separately, so a new icon request does not invalidate
            // a banner still on its way.
            CrossPromotionController* c = self.get();
            if (c && decoded && request == c->bannerRequest_) c->appBanner = std::move(image);
        });
    }
    EnableCrossPromotion = enable == 1;
}

// ---- downloads --------------------------------------------------------------------------------

void CrossPromotionController::Download(const std::string& url, size_t maxBytes,
                                        std::function<void(const WebDownload&)> done) {
    if (url.empty()) return;
    StartCoroutine(WaitForDownload(Services::downloader().Get(url, maxBytes), std::move(done)));
}

void CrossPromotionController::FetchImage(const std::string& url,
                                          std::function<void(std::shared_ptr<Texture>, bool)> done) {
    Download(url, kMaxPictureBytes, [url, done = std::move(done)](const WebDownload& d) {
        // Shared ending for success and failure: it builds a transparent 1x1 texture, fills it if
        // there are pixels, and otherwise logs the reason.
        auto deliver = [url, done](std::optional<ImageDecoder::Pixels> pixels, const std::string& why) {
            auto image = Texture::FromPixels(1, 1, {0, 0, 0, 0}, "promotion");
            if (pixels)
                image->SetPixels(pixels->width, pixels->height, std::move(pixels->rgba));
            else
                Log::Info("Promotion picture not loaded (" + Url::ForLog(url) + "): " + why);
            // Moving the rgba data out does not empty the optional, so has_value() still tells
            // whether decoding worked.
            done(std::move(image), pixels.has_value());
        };
        // An error answer skips the decoder, so an HTML error page is never treated as a picture.
        if (!Succeeded(d)) {
            deliver(std::nullopt, Failure(d));
            return;
        }
        // Decoding a large picture takes a while: not on the frame's time.
        ImageDecoder::DecodeLater(d.bytes(), std::move(deliver));
    });
}

void CrossPromotionController::GetImage(const std::string& url, ImageCallback callback) {
    // Drops the decoded flag, so the caller gets a texture either way and the 1x1 placeholder on
    // failure.
    FetchImage(url, [callback = std::move(callback)](std::shared_ptr<Texture> image, bool) {
        if (callback) callback(std::move(image));
    });
}

void CrossPromotionController::GetText(const std::string& url, TextCallback callback) {
    Download(url, kMaxTextBytes, [url, callback = std::move(callback)](const WebDownload& d) {
        const bool ok = Succeeded(d);
        if (!ok) Log::Info("Promotion text not loaded (" + Url::ForLog(url) + "): " + Failure(d));
        // The callback also runs after a failure; an empty text can therefore mean a failed
        // download or an empty answer.
        if (callback) callback(ok ? d.text() : std::string());
    });
}

void CrossPromotionController::GetVideo(const std::string& url, PathCallback callback) {
    if (url.empty()) return;
    // The path identifies the video both on disk and in videoDownloads_, so requests that map to
    // the same file share one transfer.
    const std::string path = VideoCache::PathFor(url);
    // Already on its way: wait for the same download.
    if (auto waiting = videoDownloads_.find(path); waiting != videoDownloads_.end()) {
        waiting->second.push_back(std::move(callback));
        return;
    }
    // A cached file is checked again on every use: one cut short or changed since is fetched afresh.
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a path that cannot be examined
    // simply leads to a download.
    if (std::filesystem::is_regular_file(path, ec)) {
        if (VideoCache::IsWholeVideoFile(path)) {
            // Marks the file as recently used, which matters because the cache drops the least
            // recently used videos first.
            VideoCache::Touch(path);
            StartCoroutine(NextFrameThen([path, callback = std::move(callback)] {
                if (callback) callback(path);
            }));
            return;
        }
        Log::Info("Promotion video cache: " + std::filesystem::path(path).filename().string() +
                  " is not a whole video; fetching it again");
        // A removal error is not acted on; the download goes ahead regardless.
        std::filesystem::remove(path, ec);
    }
    // The entry must exist before the download starts: it marks the path as in progress for later
    // callers and holds the callbacks that the completion will collect.
    videoDownloads_[path].push_back(std::move(callback));
    DownloadVideo(url, path);
}

void CrossPromotionController::DownloadVideo(const std::string& url, const std::string& path) {
    // Both limits are copied now, so changing the public fields during a transfer does not affect
    // that transfer.
    const size_t limit = maxVideoBytes;
    const uint64_t cacheLimit = maxVideoCacheBytes;
    Handle<CrossPromotionController> self(this);
    Download(url, limit, [self, url, path, limit, cacheLimit](const WebDownload& d) {
        CrossPromotionController* c = self.get();
        if (!c) return;
        // The list is taken out and its entry erased before the outcome is known. After a failure,
        // a later GetVideo can then start afresh, and a callback that calls GetVideo again cannot
        // alter the vector being looped over.
        std::vector<PathCallback> waiting = std::move(c->videoDownloads_[path]);
        c->videoDownloads_.erase(path);
        // Stays empty only on success. The checks run in order, so Store sees only a successful
        // answer of 1 to limit bytes, and its failure text gets a prefix that keeps it non-empty.
        std::string why;
        if (!Succeeded(d))
            why = Failure(d);
        else if (d.bytes().empty())
            why = "empty answer";
        else if (d.bytes().size() > limit)
            why = "larger than " + std::to_string(limit) + " bytes";
        else if (!VideoCache::Store(path, d.bytes(), cacheLimit, &why))
            why = "not cached: " + why;
        if (!why.empty()) {
            Log::Info("Promotion video not loaded (" + Url::ForLog(url) + "): " + why);
            return;
        }
        for (const PathCallback& callback : waiting)
            if (callback) callback(path);
    });
}

// ---- installed game -----------------------------------------------------------------------------

std::string CrossPromotionController::StoreAddress(const std::string& bundleId) {
    return "market://details?id=" + bundleId;
}

bool CrossPromotionController::CheckAppInstallation(const std::string& bundleId) const {
    // An Android package name: dot-separated parts of letters, digits and '_'.
    if (bundleId.empty() || bundleId.size() > 255 || bundleId.front() == '.' || bundleId.back() == '.')
        return false;
    // The unsigned char matters: isalnum is undefined for negative values, which a plain char may
    // hold for non-ASCII bytes.
    for (unsigned char c : bundleId)
        if (!std::isalnum(c) && c != '_' && c != '.') return false;
    // Rejects empty parts in the middle: "abc.d_e" passes, "abc..d" does not. Leading and trailing
    // dots were refused above.
    if (bundleId.find("..") != std::string::npos) return false;
    // Only the scheme of the address is looked up, so every well-formed name gets the same answer
    // on a given device.
    return SchemeHandlers::HasHandler(Url::Scheme(StoreAddress(bundleId)));
}

}  // namespace Tovrin::CrossPromotion
