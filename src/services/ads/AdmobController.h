// The only place the game talks to the ad network: one initialisation, one advert of each format
// loaded and reloaded after each close, failed loads retried with a growing delay, a minimum interval
// between interstitials, and closes and rewards handed to the game in the frame loop.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "core/CallbackEvent.h"
#include "engine/Component.h"
#include "engine/services/AdNetwork.h"
#include "services/ads/AdvertClient.h"

namespace TovrinMobileAds {

class AdmobController : public Component, public AdvertClient {
public:
    // What the client's thread and the main thread share. Handlers hold it, so an event that arrives
    // after the controller is gone still finds it.
    struct Shared {
        std::atomic<bool> bannerLoaded{false};
        std::atomic<bool> isinterstitialclosed{false};
        std::atomic<bool> isrewardclose{false};
        std::atomic<bool> isrewardcompleted{false};
        std::atomic<bool> interstitialFailedToLoad{false};
        std::atomic<bool> rewardedVideoFailedToLoad{false};
        std::atomic<int> currentRetryBanner{0};
        std::atomic<int> currentRetryInterstitial{0};
        std::atomic<int> currentRetryRewardedVideo{0};
        std::atomic<int> currentRetryRewardInterstitial{0};
    };

    // One showing of one rewarded video: whether its reward was earned and whether it was closed.
    // Each loaded video has its own, so what one showing earned can never pay for another.
    struct RewardShowing {
        std::atomic<bool> earned{false};
        std::atomic<bool> closed{false};
    };

    static constexpr float reloadTime = 20.0f;
    static constexpr int maxRetryCount = 10;

    // ---- settings (the build's; never changed by the code) ----
    std::string bannerId;
    std::string interstitialId;
    std::string rewardedInterstitialId;
    std::string rewardedVideoId;
    std::string testDeviceId;
    bool isLoadToFaild;
    bool isTestMediation;

    AdmobController();

    // ---- advert handles ----
    std::shared_ptr<AdNetwork::BannerView> bannerView;
    std::shared_ptr<AdNetwork::InterstitialAd> interstitial;
    std::shared_ptr<AdNetwork::RewardedInterstitialAd> rewardedInterstitialAd;
    std::shared_ptr<AdNetwork::RewardedAd> rewardedVideo;

    // ---- the callers' continuations (kept until the next request of the same kind) ----
    CallbackEvent onIntersitialClose;
    CallbackEvent onRewardedComplete;
    CallbackEvent onRewardClose;
    CallbackEvent onRewardInterstitialClose;
    CallbackEvent onRewardInterstitialComplete;

    // ---- state ----
    float lastTimeShowAds = 0;  // game time when the interstitial interval last started
    bool initialized = false;
    bool startShow = false;  // an interstitial has been shown since start
    const Shared& shared() const { return *shared_; }

    // ---- stored settings, read and written on every use ----
    static int OpenAdsOnAwake();
    static void SetOpenAdsOnAwake(int value);
    static float TimeShowAdDefault();
    static void SetTimeShowAdDefault(float seconds);

    void InitializeAds();
    void SetAdsData(float _timeIntersitialDefault, int openAdsOnAwake);

    void LoadBanner();
    void LoadInterstitial();
    void LoadRewardedInterstitial();
    void LoadRewardedVideo();

    bool IsBannerAvailable() const;
    bool IsInterstitialAvailable() const;
    bool IsRewardInterstitialAvailable() const;
    bool IsRewardVideoAvailable() const;

    bool ShowBanner() override;
    void HideBanner() override;
    bool ShowIntersitial(const CallbackEvent& onCloseEvent) override;
    bool ShowRewarded(const CallbackEvent& onCompletedEvent, const CallbackEvent& onCloseEvent) override;
    bool ShowRewardedInterstitialAd(const CallbackEvent& onCompleteEvent, const CallbackEvent& onCloseEvent);

    void Start() override;
    void Update() override;

private:
    bool isCheckTimeShowInter();
    AdNetwork::AdRequest CreateAdRequest() const;
    void SubscribeRewardedInterstitial();

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::shared_ptr<RewardShowing> loadedShowing_;  // belongs to `rewardedVideo`
    std::shared_ptr<RewardShowing> shownShowing_;   // the video on screen, until its close is handed over
};

}  // namespace TovrinMobileAds
