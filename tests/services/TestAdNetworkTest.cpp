// The desktop test ad network on its own: its settings from the environment, answers raised on its
// worker thread after the load time, and the show rules the ad controller relies on.
#include <stdlib.h>

#include <atomic>
#include <thread>

#include "AdsFixture.h"

namespace {

// Exercises the test ad network directly, without the ad controller on top. The first test reads
// settings from environment variables and needs no world; the others use the fixture's network,
// which loads in 0.5 s, and step frames on the fixed clock. Events are raised on the network's
// worker thread, so the handlers count in atomics and the tests read them once the worker is idle,
// which Frame sees to and a bare Show does not.
class TestAdNetworkTest : public AdsTest {};

// The variables to set and the full settings expected from them, so a case also proves that fields
// it does not mention keep their defaults.
struct EnvCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> vars;
    float loadSeconds, interstitialSeconds, rewardedSeconds;
    bool autoClose;
    std::set<TestAdNetwork::Format> noFill;
    const char* failure;
};

TEST(TestAdNetworkSettings, EnvironmentChangesOnlyWhatReads) {
    using F = TestAdNetwork::Format;
    // Every variable the cases use must be listed here, since this list is what gets cleared
    // between them; one left out would leak into the cases that follow.
    const char* names[] = {
        "DECANT_ADS",          "DECANT_ADS_LOAD_SECONDS",         "DECANT_ADS_NO_FILL",
        "DECANT_ADS_FAILURE",  "DECANT_ADS_INTERSTITIAL_SECONDS", "DECANT_ADS_REWARDED_SECONDS",
        "DECANT_ADS_AUTOCLOSE"};
    // "instant" zeroes the three times and turns on auto-close, yet a specific variable still
    // wins: with "instant" and a load time of 4 only the other two stay 0. Values such as "-1",
    // "5s" and "nan" are ignored and leave 1.5, 3 and 5, and an unknown format name is dropped
    // while its neighbours count.
    const EnvCase cases[] = {
        {"nothing set", {}, 1.5f, 3, 5, false, {}, "No fill."},
        {"instant", {{"DECANT_ADS", "instant"}}, 0, 0, 0, true, {}, "No fill."},
        {"instant but slow loads",
         {{"DECANT_ADS", "instant"}, {"DECANT_ADS_LOAD_SECONDS", "4"}},
         4,
         0,
         0,
         true,
         {},
         "No fill."},
        {"timings",
         {{"DECANT_ADS_INTERSTITIAL_SECONDS", "1.5"}, {"DECANT_ADS_REWARDED_SECONDS", "30"}},
         1.5f,
         1.5f,
         30,
         false,
         {},
         "No fill."},
        {"bad numbers",
         {{"DECANT_ADS_LOAD_SECONDS", "-1"},
          {"DECANT_ADS_REWARDED_SECONDS", "5s"},
          {"DECANT_ADS_INTERSTITIAL_SECONDS", "nan"}},
         1.5f,
         3,
         5,
         false,
         {},
         "No fill."},
        {"no fill for two",
         {{"DECANT_ADS_NO_FILL", "banner,rewarded,bogus"}, {"DECANT_ADS_FAILURE", "Network Error"}},
         1.5f,
         3,
         5,
         false,
         {F::Banner, F::Rewarded},
         "Network Error"},
        {"no fill at all",
         {{"DECANT_ADS_NO_FILL", "all"}},
         1.5f,
         3,
         5,
         false,
         {F::Banner, F::Interstitial, F::Rewarded, F::RewardedInterstitial},
         "No fill."},
        {"unknown mode",
         {{"DECANT_ADS", "fast"}, {"DECANT_ADS_AUTOCLOSE", "1"}},
         1.5f,
         3,
         5,
         true,
         {},
         "No fill."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears first, so that neither the previous case nor the shell running the tests has a
        // say.
        for (const char* n : names) unsetenv(n);
        for (const auto& [k, v] : c.vars) setenv(k, v, 1);
        const auto s = TestAdNetwork::Settings::FromEnvironment();
        EXPECT_FLOAT_EQ(s.loadSeconds, c.loadSeconds);
        EXPECT_FLOAT_EQ(s.interstitialSeconds, c.interstitialSeconds);
        EXPECT_FLOAT_EQ(s.rewardedSeconds, c.rewardedSeconds);
        EXPECT_EQ(s.autoClose, c.autoClose);
        EXPECT_EQ(s.noFill, c.noFill);
        EXPECT_EQ(s.failureMessage, c.failure);
    }
    // The environment belongs to the whole process, so the last case must not stay behind for
    // later tests.
    for (const char* n : names) unsetenv(n);
}

TEST_F(TestAdNetworkTest, AnswersComeFromTheWorkerAfterTheLoadTime) {
    auto ad = network->CreateInterstitial("unit");
    const auto mainId = std::this_thread::get_id();
    std::atomic<int> loaded{0};
    std::atomic<bool> offMain{false};
    ad->OnAdLoaded = [&] {
        // Stored before the count goes up, so whoever sees loaded at 1 also sees the thread
        // result.
        offMain = std::this_thread::get_id() != mainId;
        ++loaded;
    };
    Frame();
    ad->LoadAd({});
    // 27 frames, or 0.45 s, just short of the 0.5 s load; the 6 frames further down bring it to
    // 0.55 s, just past it.
    Seconds(0.45);
    EXPECT_EQ(loaded.load(), 0);
    EXPECT_FALSE(ad->IsLoaded());
    Seconds(0.1);
    EXPECT_EQ(loaded.load(), 1);
    EXPECT_TRUE(offMain.load());
    EXPECT_TRUE(ad->IsLoaded());
    ad->Show();
    EXPECT_TRUE(network->showing());
    EXPECT_FALSE(ad->IsLoaded()) << "a shown advert is used up";
}

TEST_F(TestAdNetworkTest, ShowingTwoFullScreenAdvertsAtOnceRefusesTheSecond) {
    auto first = network->CreateRewardedAd("unit");
    auto second = network->CreateRewardedAd("unit");
    std::atomic<int> failed{0};
    second->OnAdFailedToShow = [&](const std::string&) { ++failed; };
    first->LoadAd({});
    second->LoadAd({});
    // 36 frames, so both loads have been answered before either advert is shown.
    Seconds(0.6);
    first->Show();
    second->Show();
    // The refusal is reported from the worker, so without this wait the count could be read too
    // early.
    network->WaitIdle();
    EXPECT_EQ(failed.load(), 1);
    EXPECT_TRUE(second->IsLoaded()) << "still there for later";
    auto unloaded = network->CreateRewardedAd("unit");
    unloaded->OnAdFailedToShow = [&](const std::string&) { ++failed; };
    unloaded->Show();
    network->WaitIdle();
    EXPECT_EQ(failed.load(), 2);
}

TEST_F(TestAdNetworkTest, ADestroyedAdvertRaisesNothingMore) {
    auto banner =
        network->CreateBannerView("unit", AdNetwork::AdSize::Banner(), AdNetwork::AdPosition::Bottom);
    std::atomic<int> events{0};
    banner->OnAdLoaded = [&] { ++events; };
    banner->LoadAd({});
    banner->Show();
    // Comes before any frame is stepped, so the load is still pending. The second that follows is
    // twice the load time, long enough for a stray answer to show up, and the earlier Show must
    // not leave the banner up.
    banner->Destroy();
    Seconds(1);
    EXPECT_EQ(events.load(), 0);
    EXPECT_FALSE(network->bannerShowing());
}

}  // namespace
