// The promotion content for another of the maker's games: the addresses and place switches the remote
// configuration hands over, the icon and banner pictures downloaded from them, small download helpers
// and the installed-game check. Lives on a persistent object of the start scene; the first one wins.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/PersistentSingleton.h"
#include "engine/Texture.h"
#include "services/config/CrossPromotionTarget.h"

class WebDownload;

namespace Tovrin::CrossPromotion {

class CrossPromotionController : public PersistentSingleton<CrossPromotionController>,
                                 public CrossPromotionTarget {
public:
    using ImageCallback = std::function<void(std::shared_ptr<Texture>)>;
    using TextCallback = std::function<void(const std::string&)>;
    using PathCallback = std::function<void(const std::string&)>;

    // ---- design time (off and empty in a normal build; the configuration replaces them) ----
    std::string AndroidAppPackage;  // the promoted game's store address, opened on a click
    std::string IOSAppID;           // the promoted game on the other store; kept only
    std::shared_ptr<Texture> appIcon;
    std::shared_ptr<Texture> appBanner;
    bool EnableCrossPromotion = false;
    // What a download of each kind may hold in memory; a longer answer is refused while it arrives.
    static constexpr size_t kMaxPictureBytes = size_t(8) << 20;
    static constexpr size_t kMaxTextBytes = size_t(1) << 20;
    size_t maxVideoBytes = size_t(48) << 20;
    // The video cache keeps at most this much, dropping the least recently used videos first.
    uint64_t maxVideoCacheBytes = uint64_t(96) << 20;

    // ---- content of this run ----
    std::string iconURL, bannerURL, videoURL, videoURLEndgame;

    // ---- stored switches (any nonzero value means on; they outlive the run) ----
    static int EnableVideoOnStart();
    static int EnableVideoOnEndgame();
    static int EnableIconOnMenu();
    static int EnableIconOnEndgame();
    static int EnableBannerOnSetting();
    static int EnableBannerOnEndGame();
    static void SetEnableVideoOnStart(int value);
    static void SetEnableVideoOnEndgame(int value);
    static void SetEnableIconOnMenu(int value);
    static void SetEnableIconOnEndgame(int value);
    static void SetEnableBannerOnSetting(int value);
    static void SetEnableBannerOnEndGame(int value);

    // Replaces the content: addresses, the six switches, then the two picture downloads, then the
    // master switch (on only for `enable` == 1). Pictures arrive in later frames; until then, and
    // when a download fails, the previous picture stays. A picture from an older call never replaces
    // one asked for by a newer call.
    void SetUrl(const std::string& icon, const std::string& banner, const std::string& video,
                const std::string& videoEnd, const std::string& android, const std::string& ios,
                int startVideo, int endVideo, int menuIcon, int endIcon, int settingBanner, int endgameBanner,
                int enable) override;

    std::string GetVideoURL() const { return videoURL; }
    std::string GetVideoURLEndGame() const { return videoURLEndgame; }

    // Every answer below comes in a later frame, never within the call, however fast the download.
    // Downloads a picture (PNG or JPEG, decoded on a worker) into a 1x1 placeholder, which takes the
    // picture's size; the callback gets the placeholder unchanged when the download or decoding
    // failed. Nothing happens for "".
    void GetImage(const std::string& url, ImageCallback callback);
    // Downloads text; a failed download hands over an empty text. Nothing happens for "".
    void GetText(const std::string& url, TextCallback callback);
    // The cached file for a video address when it is cached and still whole; otherwise downloads it
    // into the cache first. A failed, refused, oversized or not-a-video download caches nothing and
    // never calls back.
    void GetVideo(const std::string& url, PathCallback callback);
    // Whether the promoted game's store page can be opened here: the package name is well formed and
    // the desktop has a handler for store addresses. False when unsure.
    bool CheckAppInstallation(const std::string& bundleId) const;

    // The store address for a package name.
    static std::string StoreAddress(const std::string& bundleId);

private:
    // Runs the shared download routine: nothing for an empty address, else `done` in a later frame
    // with the finished download.
    void Download(const std::string& url, size_t maxBytes, std::function<void(const WebDownload&)> done);
    void DownloadVideo(const std::string& url, const std::string& path);
    void FetchImage(const std::string& url, std::function<void(std::shared_ptr<Texture>, bool decoded)> done);

    int iconRequest_ = 0, bannerRequest_ = 0;  // the newest picture request of each slot
    // Cache files being downloaded, with everyone waiting for each: one download per file at a time.
    std::map<std::string, std::vector<PathCallback>> videoDownloads_;
};

}  // namespace Tovrin::CrossPromotion
