// The one entry point through which the game reaches the services: adverts, analytics tracking and the
// community pages. Lives on a persistent object of the start scene; the first bridge wins.
#pragma once
#include <memory>
#include <string>

#include "core/CallbackEvent.h"
#include "core/PersistentSingleton.h"
#include "services/ads/AdvertClient.h"

namespace Tovrin::Bridge {

class BridgeController : public PersistentSingleton<BridgeController> {
public:
    // ---- adverts ----
    bool ShowIntersitialAd(const CallbackEvent& onClosed = {});
    bool ShowRewardedAd(const CallbackEvent& onRewarded = {}, const CallbackEvent& onClosed = {});
    void ShowBannerAd();
    void HideBannerAD();

    // ---- tracking ----
    void TrackingDataGame(const std::string& index);

    // ---- community and others (for controls wired at design time) ----
    void RateGame(const CallbackEvent& onRateRewarded = {});
    void ShareGame(const CallbackEvent& onShareRewarded = {});
    void ShowFacebook(const CallbackEvent& onOpenFBRewarded = {});
    void ShowInstagram(const CallbackEvent& onInstaRewarded = {});
    void ShowTwitter(const CallbackEvent& onTwitterRewarded = {});
    void Moregames();
    void ShowLeaderBoard();
    void ShowWebsite();
    void PublishHighScore(int score);
    void CheckTutComplete(bool value);

    // Interstitials appear only above the services root's `levelAllowADS`; without a services root,
    // above its design-time value.
    static int LevelAllowADS();
    // Developer keys act only when the game was started with --dev.
    static inline bool developerKeys = false;

    // The advert client behind the bridge: the services root's ad controller (`Admob`), or the
    // nothing-loaded client while there is none. Tests may stand a client in; nullptr removes it.
    static void SetAdvertClient(std::unique_ptr<TovrinMobileAds::AdvertClient> client);
    static TovrinMobileAds::AdvertClient& advertClient();

    void Update() override;

protected:
    // The game scene's progress store learns that the start scene ran.
    void OnSingletonAwake() override;
};

}  // namespace Tovrin::Bridge
