// The ad network client as the ad controller uses it: initialisation with adapter statuses, the global
// request configuration, the four advert formats with their events, run-on-main-thread and the
// mediation test screen. Events may arrive on the client's own thread; handlers are set before a load.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AdNetwork {
public:
    enum class AdapterState { NotReady = 0, Ready = 1 };
    struct AdapterStatus {
        AdapterState state = AdapterState::NotReady;
        std::string description;
    };
    // Adapter name -> status, in the order the client reports them.
    using AdapterStatusMap = std::vector<std::pair<std::string, AdapterStatus>>;

    // The client's three-valued child-directed setting.
    enum class ChildDirected { Unspecified = -1, False = 0, True = 1 };
    struct RequestConfiguration {
        ChildDirected tagForChildDirectedTreatment = ChildDirected::Unspecified;
        std::vector<std::string> testDeviceIds;
    };
    struct AdRequest {
        std::vector<std::string> testDevices;
        bool tagForChildDirectedTreatment = false;
    };
    struct AdSize {
        int width = 320, height = 50;  // density-independent pixels
        static AdSize Banner() { return {320, 50}; }
    };
    enum class AdPosition { Top, Bottom };
    struct Reward {
        std::string type;
        double amount = 0;
    };
    struct AdValue {
        long long valueMicros = 0;
        std::string currencyCode;
    };

    class BannerView {
    public:
        virtual ~BannerView() = default;
        std::function<void()> OnAdLoaded;
        std::function<void(const std::string& message)> OnAdFailedToLoad;
        std::function<void()> OnAdLeavingApplication;
        virtual void LoadAd(const AdRequest& request) = 0;
        virtual void Show() = 0;
        virtual void Hide() = 0;
        virtual void Destroy() = 0;
    };

    class InterstitialAd {
    public:
        virtual ~InterstitialAd() = default;
        std::function<void()> OnAdLoaded;
        std::function<void(const std::string& message)> OnAdFailedToLoad;
        std::function<void()> OnAdClosed;
        std::function<void()> OnAdLeavingApplication;
        virtual void LoadAd(const AdRequest& request) = 0;
        virtual bool IsLoaded() const = 0;
        virtual void Show() = 0;
        virtual void Destroy() = 0;
    };

    class RewardedAd {
    public:
        virtual ~RewardedAd() = default;
        std::function<void()> OnAdLoaded;
        std::function<void(const std::string& message)> OnAdFailedToLoad;
        std::function<void(const std::string& message)> OnAdFailedToShow;
        std::function<void()> OnAdClosed;
        std::function<void(const Reward& reward)> OnUserEarnedReward;
        virtual void LoadAd(const AdRequest& request) = 0;
        virtual bool IsLoaded() const = 0;
        virtual void Show() = 0;
    };

    class RewardedInterstitialAd {
    public:
        virtual ~RewardedInterstitialAd() = default;
        std::function<void(const std::string& message)> OnAdFailedToPresentFullScreenContent;
        std::function<void()> OnAdDidPresentFullScreenContent;
        std::function<void()> OnAdDidDismissFullScreenContent;
        std::function<void(const AdValue& value)> OnPaidEvent;
        // Subscribe the handlers above before showing.
        virtual void Show(std::function<void(const Reward& reward)> onUserEarnedReward) = 0;
    };
    // Either an advert and an empty error, or no advert and the error text.
    using RewardedInterstitialLoaded =
        std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, const std::string& error)>;

    virtual ~AdNetwork() = default;

    // Whether a rewarded help plays a video before its reward: a help wears a video mark only where
    // one plays (the browser's network has none; the player confirms instead).
    virtual bool rewardsPlayVideos() const { return true; }

    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual RequestConfiguration requestConfiguration() const = 0;
    // `onComplete` runs once, with the status of every adapter.
    virtual void Initialize(std::function<void(const AdapterStatusMap& statuses)> onComplete) = 0;
    // `action` runs later on the main thread.
    virtual void RunOnMainThread(std::function<void()> action) = 0;

    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
    virtual void LoadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                            RewardedInterstitialLoaded onLoaded) = 0;

    virtual void OpenMediationTestSuite() = 0;
    virtual void OnMediationTestSuiteDismissed(std::function<void()> handler) = 0;
};
