// The cross-promotion content as handed over, kept and nothing more: what the services root gives the
// configuration to until a promotion controller is wired in.
#pragma once
#include <string>

#include "services/config/CrossPromotionTarget.h"

namespace Tovrin::CrossPromotion {

class StoredCrossPromotion final : public CrossPromotionTarget {
public:
    void SetUrl(const std::string& icon, const std::string& banner, const std::string& video,
                const std::string& videoEnd, const std::string& android, const std::string& ios,
                int startVideo, int endVideo, int menuIcon, int endIcon, int settingBanner, int endgameBanner,
                int enable) override {
        iconURL = icon;
        bannerURL = banner;
        videoURL = video;
        videoURLEndgame = videoEnd;
        AndroidAppPackage = android;
        IOSAppID = ios;
        EnableVideoOnStart = startVideo;
        EnableVideoOnEndgame = endVideo;
        EnableIconOnMenu = menuIcon;
        EnableIconOnEndgame = endIcon;
        EnableBannerOnSetting = settingBanner;
        EnableBannerOnEndGame = endgameBanner;
        enableCrossPromotion = enable;
        ++calls;
    }

    std::string iconURL, bannerURL, videoURL, videoURLEndgame, AndroidAppPackage, IOSAppID;
    int EnableVideoOnStart = 0, EnableVideoOnEndgame = 0, EnableIconOnMenu = 0, EnableIconOnEndgame = 0;
    int EnableBannerOnSetting = 0, EnableBannerOnEndGame = 0, enableCrossPromotion = 0;
    int calls = 0;
};

}  // namespace Tovrin::CrossPromotion
