// Drives one advert onto the screen for a picture. The interstitial is shown straight from its loaded
// handle: a picture should not wait out the interval between interstitials.
#include "scenes/AdPicture.h"

#include <cstdio>

#include "engine/App.h"
#include "engine/Time.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Services.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "services/ads/AdmobController.h"
#include "services/ads/BridgeController.h"
#include "services/config/ServiceController.h"

namespace {
constexpr float kPatienceSeconds = 30;
}

void AdPicture::Update() {
    if (finished_) return;
    waited_ += Time::unscaledDeltaTime;
    if (waited_ > kPatienceSeconds + atSeconds) {
        std::fprintf(stderr, "decant: the %s advert did not appear\n", kind.c_str());
        failed_ = finished_ = true;
        App::Quit();
        return;
    }
    if (!shown_) {
        GamePlay* play = GamePlay::instance();
        DataManager* data = DataManager::instance();
        auto* root = TovrinMobileAds::ServiceController::instance();
        TovrinMobileAds::AdmobController* ads = root ? root->Admob() : nullptr;
        if (!play || play->tubes.empty() || !data || data->loading() || !ads) return;
        if (kind == "interstitial") {
            if (!ads->IsInterstitialAvailable()) return;
            ads->interstitial->Show();
        } else if (kind == "rewarded") {
            if (!ads->IsRewardVideoAvailable()) return;
            auto* bridge = Tovrin::Bridge::BridgeController::instance();
            if (!bridge || !bridge->ShowRewardedAd()) return;
        } else {
            if (!ads->IsBannerAvailable()) return;
        }
        shown_ = true;
        return;
    }
    elapsed_ += Time::unscaledDeltaTime;
    if (elapsed_ + 1e-4f < atSeconds) return;
    App::RequestScreenshot(screenshotPath);
    finished_ = true;
    // The picture is taken when this frame draws; the loop stops after it.
    App::Quit();
}
