// The desktop ad network: every client operation the ad controller needs, serving test adverts that the
// engine draws over the game (TestAdOverlay). Its events come from its own worker thread, as a real
// client's do. Fill, load time, failure text and the adverts' timing are settings ($DECANT_ADS_*).
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/services/AdNetwork.h"

class TestAdOverlay;

class TestAdNetwork : public AdNetwork {
public:
    enum class Format { Banner, Interstitial, Rewarded, RewardedInterstitial };

    struct Settings {
        float loadSeconds = 1.5f;  // from a load request to its answer (unscaled seconds)
        std::set<Format> noFill;   // formats whose every load fails
        std::string failureMessage = "No fill.";
        float interstitialSeconds = 3;  // before an interstitial's close button appears
        float rewardedSeconds = 5;      // a rewarded video's countdown to its reward
        bool autoClose = false;         // a shown advert closes itself once it has played through

        // Answers at once, plays through at once and closes itself (autoplay, tests).
        static Settings Instant();
        // `base` (the defaults unless given), changed by $DECANT_ADS ("instant"), $DECANT_ADS_LOAD_SECONDS,
        // $DECANT_ADS_NO_FILL (comma list of banner, interstitial, rewarded, rewarded_interstitial or
        // all), $DECANT_ADS_FAILURE, $DECANT_ADS_INTERSTITIAL_SECONDS, $DECANT_ADS_REWARDED_SECONDS and
        // $DECANT_ADS_AUTOCLOSE (1). A value that does not read is reported and left at its default.
        static Settings FromEnvironment();
        static Settings FromEnvironment(const Settings& base);
    };

    struct LoadRecord {
        Format format;
        std::string adUnitId;
        double gameTime;  // the engine's scaled clock when the load was asked for
    };

    TestAdNetwork();
    explicit TestAdNetwork(Settings settings);
    // Stops the worker (events not yet raised are dropped) and removes the overlay.
    ~TestAdNetwork() override;
    TestAdNetwork(const TestAdNetwork&) = delete;
    TestAdNetwork& operator=(const TestAdNetwork&) = delete;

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

    // ---- for tests and tools ----
    Settings settings() const;
    // Applies to loads answered from now on.
    void SetSettings(const Settings& settings);
    bool pauseOnBackground() const;
    std::vector<LoadRecord> loads() const;
    int LoadCount(Format format) const;
    // A full-screen advert is up, and its close button with it.
    bool showing() const;
    bool closeVisible() const;
    bool bannerShowing() const;
    std::string countdownText() const;
    // The player clicks the close button; false when it is not there.
    bool PressClose();
    // Blocks until every event handed to the worker so far has been raised.
    void WaitIdle() const;
    TestAdOverlay* overlay() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};
