// The browser build's ad network under the real ad controller: no banner and no interstitial ever
// show (the game goes straight on), and a rewarded help is asked about and paid at once on a yes,
// without a video; a no pays nothing, and the next help can be asked for again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/services/FakeRemoteConfigClient.h"
#include "engine/services/FixedReachability.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingAttribution.h"
#include "engine/services/Services.h"
#include "engine/services/WebAdNetwork.h"
#include "harness/SceneHarness.h"
#include "services/ads/AdmobController.h"
#include "services/ads/BridgeController.h"

namespace {

using TovrinMobileAds::AdmobController;

class WebAds : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<SceneHarness>();
        Resources::SetRoot("");
        Prefs::DeleteAll();
        Tovrin::Bridge::BridgeController::SetAdvertClient(nullptr);
        Services::SetAdNetwork(std::make_unique<WebAdNetwork>([this](std::function<void(bool)> answer) {
            ++asked;
            pending = std::move(answer);
        }));
        Services::SetReachability(std::make_unique<FixedReachability>(true));
        Services::SetAnalytics(std::make_unique<RecordingAnalytics>());
        Services::SetAttribution(std::make_unique<RecordingAttribution>());
        Services::SetRemoteConfig(std::make_unique<FakeRemoteConfigClient>());
        harness->Build([&] {
            ads = GameObject::Create("Admob")->AddComponent<AdmobController>();
            ads->bannerId = "test/banner";
            ads->interstitialId = "test/interstitial";
            ads->rewardedVideoId = "test/rewarded";
            ads->rewardedInterstitialId = "";
            ads->isLoadToFaild = true;
            ads->isTestMediation = false;
        });
        harness->Frames(60);
    }
    void TearDown() override {
        harness.reset();
        Services::Shutdown();
        Prefs::DeleteAll();
    }
    // The player answers the open question; the outcome reaches the game in the next frames.
    void Answer(bool take) {
        ASSERT_TRUE(pending) << "nothing was asked";
        auto answer = std::move(pending);
        pending = nullptr;
        answer(take);
        harness->Frames(2);
    }

    std::unique_ptr<SceneHarness> harness;
    AdmobController* ads = nullptr;
    int asked = 0;
    std::function<void(bool)> pending;
};

TEST_F(WebAds, NoBannerAndNoInterstitialEverShowAndTheGameGoesStraightOn) {
    Prefs::SetInt("OpenAdsOnAwake", 1);  // the interval gate open from the first request
    harness->Frames(60 * 60);            // a minute of play: nothing loads, nothing is retried
    EXPECT_FALSE(ads->IsBannerAvailable());
    EXPECT_FALSE(ads->IsInterstitialAvailable());
    EXPECT_FALSE(harness->Logged("Admob Banner Loaded"));
    EXPECT_FALSE(harness->Logged("Load Failed"));
    int closed = 0;
    EXPECT_FALSE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; })));
    EXPECT_EQ(closed, 1) << "the continuation runs at once";
}

TEST_F(WebAds, ARewardedHelpIsAskedAboutAndPaidOnYesWithoutAVideo) {
    struct Case {
        const char* what;
        bool take;
        int rewarded, closed;
    };
    const Case cases[] = {{"taken", true, 1, 0}, {"declined", false, 0, 1}, {"taken again", true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ads->IsRewardVideoAvailable());
        int rewarded = 0, closed = 0;
        const int before = asked;
        ASSERT_TRUE(ads->ShowRewarded(CallbackEvent([&] { ++rewarded; }), CallbackEvent([&] { ++closed; })));
        EXPECT_EQ(asked, before + 1);
        harness->Frames(30);
        EXPECT_EQ(rewarded + closed, 0) << "nothing happens until the player answers";
        Answer(c.take);
        EXPECT_EQ(rewarded, c.rewarded);
        EXPECT_EQ(closed, c.closed);
        harness->Frames(2);
        EXPECT_TRUE(ads->IsRewardVideoAvailable()) << "the next help can be asked for";
    }
}

}  // namespace
