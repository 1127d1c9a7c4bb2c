// The browser build's ad network: there are no adverts in a browser. No banner or interstitial ever
// loads; a rewarded help asks the player to confirm (the page's dialog) and then gives its reward at
// once, without a video. The desktop keeps the test ad network.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/services/AdNetwork.h"

class WebAdNetwork : public AdNetwork {
public:
    // Asks the player whether to take a help; `answer` runs once, on the main thread, with the choice.
    using Ask = std::function<void(std::function<void(bool take)> answer)>;

    // Asks through the page's dialog.
    WebAdNetwork();
    // Asks through `ask` (tests).
    explicit WebAdNetwork(Ask ask);
    ~WebAdNetwork() override;

    bool rewardsPlayVideos() const override { return false; }
    void SetiOSAppPauseOnBackground(bool pause) override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    RequestConfiguration requestConfiguration() const override;
    void Initialize(std::function<void(const AdapterStatusMap& statuses)> onComplete) override;
    void RunOnMainThread(std::function<void()> action) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
    void LoadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                    RewardedInterstitialLoaded onLoaded) override;
    void OpenMediationTestSuite() override;
    void OnMediationTestSuiteDismissed(std::function<void()> handler) override;

    // The page's dialog was answered (called by the page through the exported decant_help_answer).
    static void Answered(bool take);

private:
    std::shared_ptr<Ask> ask_;
    RequestConfiguration configuration_;
};
