// What the services root hands the cross-promotion content to when it applies a configuration: the
// addresses and the six place switches. The promotion controller implements it; until one is wired the
// services root keeps the values itself.
#pragma once
#include <string>

namespace Tovrin::CrossPromotion {

class CrossPromotionTarget {
public:
    virtual ~CrossPromotionTarget() = default;
    // Addresses are plain texts; the switches are stored integers where any nonzero value means on.
    virtual void SetUrl(const std::string& icon, const std::string& banner, const std::string& video,
                        const std::string& videoEnd, const std::string& android, const std::string& ios,
                        int startVideo, int endVideo, int menuIcon, int endIcon, int settingBanner,
                        int endgameBanner, int enable) = 0;
};

}  // namespace Tovrin::CrossPromotion
