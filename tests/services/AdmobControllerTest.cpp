// The ad controller on the desktop test ad network: start-up, loads and reloads, the retry schedule,
// the interstitial interval, rewards and closes handed to the main thread, and the held outcome while the
// device is offline. Everything runs on the fixed clock.
#include <cmath>
#include <thread>
#include <vector>

#include "AdsFixture.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/services/TestAdOverlay.h"
#include "services/config/ServiceController.h"

namespace {

// Adds helpers that read the loads recorded by the test network. Game time moves only as the tests
// step it, so the retry and interval tests can check times to within a few frames.
class AdmobTest : public AdsTest {
protected:
    // Game times of the loads of `format`.
    std::vector<double> LoadTimes(Format format) const {
        std::vector<double> times;
        for (const auto& l : network->loads())
            if (l.format == format) times.push_back(l.gameTime);
        return times;
    }
    // Loads at 0, 2 and 6 seconds give the gaps 2 and 4. No load or a single one gives an empty
    // list.
    static std::vector<double> Gaps(const std::vector<double>& times) {
        std::vector<double> gaps;
        for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
        return gaps;
    }
    // A controller whose first interstitial and rewarded video have loaded.
    AdmobController* Ready() {
        AdmobController* ads = MakeAds();
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value. The pointer is returned even if the wait failed.
        EXPECT_TRUE(
            StepUntil([&] { return ads->IsInterstitialAvailable() && ads->IsRewardVideoAvailable(); }, 3));
        return ads;
    }
};

TEST_F(AdmobTest, StartUpConfiguresTheClientOnceAndLoadsEachConfiguredFormat) {
    AdmobController* ads = MakeAds();
    Frame();
    EXPECT_TRUE(Logged("Admob: -test/banner-test/interstitial--test/rewarded"));
    EXPECT_TRUE(Logged("Adapter: Decant.TestAdNetwork is initialized."));
    EXPECT_TRUE(network->pauseOnBackground());
    const auto config = network->requestConfiguration();
    EXPECT_EQ(config.tagForChildDirectedTreatment, AdNetwork::ChildDirected::Unspecified);
    EXPECT_EQ(config.testDeviceIds,
              (std::vector<std::string>{"SIMULATOR", "0123456789abcdef0123456789abcdef"}));
    Frame();  // the loads start on the main thread once the client has answered
    EXPECT_EQ(network->LoadCount(Format::Banner), 1);
    EXPECT_EQ(network->LoadCount(Format::Interstitial), 1);
    EXPECT_EQ(network->LoadCount(Format::Rewarded), 1);
    EXPECT_EQ(network->LoadCount(Format::RewardedInterstitial), 0);  // nothing loads it at start
    EXPECT_TRUE(Logged("Admob Start Loading Banner"));
    EXPECT_TRUE(Logged("Admob Start Loading Rewarded Video"));
    // The load has been requested but not answered yet, so a request alone must not make the ad
    // available.
    EXPECT_FALSE(ads->IsInterstitialAvailable());
    Seconds(0.6);
    EXPECT_TRUE(ads->IsInterstitialAvailable());
    EXPECT_TRUE(ads->IsRewardVideoAvailable());
    EXPECT_TRUE(ads->IsBannerAvailable());
    EXPECT_TRUE(Logged("Admob Banner Loaded"));

    // A second start-up only logs its first line.
    ads->InitializeAds();
    Seconds(1);
    // The start-up line appears once per call, while the adapter line and the interstitial load
    // stay at one, so the second call neither sets up the client nor loads again.
    EXPECT_EQ(CountLogged("Admob: -"), 2);
    EXPECT_EQ(CountLogged("Adapter: "), 1);
    EXPECT_EQ(network->LoadCount(Format::Interstitial), 1);
}

TEST_F(AdmobTest, EmptyUnitsAreNeverLoaded) {
    // The ids are emptied as the controller is made, so the loads at start-up have to skip them
    // too.
    AdmobController* ads = MakeAds([](AdmobController& a) {
        a.bannerId = "";
        a.interstitialId = "";
        a.rewardedVideoId = "";
    });
    Seconds(2);
    // Asking directly must not get past the empty id either: no view is created and the log line
    // for a starting load is absent.
    ads->LoadBanner();
    EXPECT_EQ(ads->bannerView, nullptr);
    EXPECT_FALSE(ads->ShowBanner());
    EXPECT_FALSE(ads->IsBannerAvailable());
    EXPECT_TRUE(network->loads().empty());
    EXPECT_FALSE(Logged("Admob Start Loading Banner"));
}

// One row per ad format. The first load has no gap before it, so ten gaps stand for eleven loads.
struct RetryCase {
    const char* what;
    TestAdNetwork::Format format;
    std::vector<double> gaps;  // between consecutive loads
};

TEST_F(AdmobTest, FailedLoadsAreRetriedOnScheduleAtMostTenTimesInARow) {
    // The wait doubles from 2 to 64 seconds and then stays there. The ten waits add up to 382
    // seconds, against 200 for the banner's fixed 20.
    const std::vector<double> growing{2, 4, 8, 16, 32, 64, 64, 64, 64, 64};
    const RetryCase cases[] = {
        {"banner", Format::Banner, std::vector<double>(10, 20.0)},
        {"interstitial", Format::Interstitial, growing},
        {"rewarded video", Format::Rewarded, growing},
        {"rewarded interstitial", Format::RewardedInterstitial, growing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case a fresh network, clock and log. The first call ends the set-up gtest
        // made, and gtest tears down the last one, so the calls stay paired.
        TearDown();
        SetUp();
        auto s = network->settings();
        s.loadSeconds = 0;  // the failure answers at once, so the gaps are the retry delays
        network->SetSettings(s);
        // Only the format under test fails, and the others load normally.
        SetNoFill({c.format}, "Request Error: No ad to show.");
        AdmobController* ads =
            MakeAds([](AdmobController& a) { a.rewardedInterstitialId = "test/rewarded-interstitial"; });
        Frames(2);
        // Start-up does not load this format, so its first load has to be asked for here.
        if (c.format == Format::RewardedInterstitial) ads->LoadRewardedInterstitial();
        // The longest schedule ends after 382 seconds. The rest of the 600 is more than three
        // further waits of 64, so an eleventh retry would be seen.
        Seconds(400 + 200);
        const auto gaps = Gaps(LoadTimes(c.format));
        ASSERT_EQ(gaps.size(), c.gaps.size()) << "one first load and ten retries, then none";
        for (size_t i = 0; i < gaps.size(); ++i)
            EXPECT_NEAR(gaps[i], c.gaps[i], 3.0 / 60) << "retry " << i + 1;
    }
    // The log belongs to the last case, the rewarded interstitial, because each round started
    // afresh.
    EXPECT_TRUE(Logged("RewardedInterstitialAd load failed, error: Request Error: No ad to show."));
}

TEST_F(AdmobTest, FailureLinesCarryTheClientsMessage) {
    SetNoFill({Format::Banner, Format::Interstitial, Format::Rewarded}, "Network Error");
    MakeAds();
    Seconds(1);
    EXPECT_TRUE(Logged("Admob Banner Load Failed error: Network Error"));
    EXPECT_TRUE(Logged("Admob Inter Load Failed error: Network Error"));
    EXPECT_TRUE(Logged("Admob Reward Load Failed error: Network Error"));
}

TEST_F(AdmobTest, WithoutRetriesAFailedFormatStaysEmpty) {
    SetNoFill({Format::Banner, Format::Interstitial, Format::Rewarded});
    // Turns the retries off. In 200 seconds the other schedules would have loaded again many
    // times, so a count of one shows that nothing was retried.
    MakeAds([](AdmobController& a) { a.isLoadToFaild = false; });
    Seconds(200);
    EXPECT_EQ(network->LoadCount(Format::Banner), 1);
    EXPECT_EQ(network->LoadCount(Format::Interstitial), 1);
    EXPECT_EQ(network->LoadCount(Format::Rewarded), 1);
}

TEST_F(AdmobTest, ASuccessfulLoadStartsTheCountAgain) {
    SetNoFill({Format::Interstitial});
    AdmobController* ads = MakeAds();
    // Three failures in a row come after waits of 2 and 4 seconds, well inside the 30 allowed.
    ASSERT_TRUE(StepUntil([&] { return ads->shared().currentRetryInterstitial == 3; }, 30));
    // An empty list lets all formats fill again. No load is asked for here: the retry already
    // waiting has to succeed and set the count back to 0.
    SetNoFill({});
    ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialAvailable(); }, 30));
    EXPECT_EQ(ads->shared().currentRetryInterstitial.load(), 0);
}

// ---- the interstitial interval ----

TEST_F(AdmobTest, FreshInstallWaitsNinetySecondsForTheFirstInterstitial) {
    AdmobController* ads = Ready();
    // Steps to an absolute game time: Ready has used up an unknown part of it, so the wait is what
    // is left until second 80.
    Seconds(80 - Time::time);
    int closed = 0;
    EXPECT_FALSE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; })));
    // A refused request still runs its continuation, once and before the call returns, so the game
    // goes on without an ad.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Logged("timeShowAdsFinal   90"));
    Seconds(90.1 - Time::time);
    EXPECT_TRUE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; })));
    EXPECT_TRUE(network->showing());
    // Unlike a refusal, an ad that is shown holds its continuation back until it closes.
    EXPECT_EQ(closed, 1);
}

TEST_F(AdmobTest, OpenAdsOnAwakeLetsTheFirstInterstitialSkipTheIntervalOnly) {
    // Set before the controller exists, so it is in place when the first interstitial is asked
    // for.
    AdmobController::SetOpenAdsOnAwake(1);
    AdmobController* ads = Ready();
    int closed = 0;
    ASSERT_TRUE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; })));
    Seconds(3.1);
    ASSERT_TRUE(network->PressClose());
    ASSERT_TRUE(StepUntil([&] { return closed == 1 && ads->IsInterstitialAvailable(); }, 2));
    // An interstitial is loaded again, so only the interval can refuse this one. The refusal runs
    // the continuation itself, which takes the count from 1 to 2.
    EXPECT_FALSE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; })));
    EXPECT_EQ(closed, 2);
}

TEST_F(AdmobTest, TwoRequestsTenSecondsApartRefuseTheSecondAtOnce) {
    AdmobController* ads = Ready();
    ads->SetAdsData(45, 1);  // the configuration arrives: the interval counts from now
    // Allowed right after the interval was restarted, because the second argument above, 1, lets
    // the first interstitial skip it.
    ASSERT_TRUE(ads->ShowIntersitial(CallbackEvent()));
    Seconds(3.1);
    ASSERT_TRUE(network->PressClose());
    ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialAvailable(); }, 2));
    const double first = ads->lastTimeShowAds;
    // Measured from the time the controller stored for the showing, since closing and reloading
    // have used up part of the ten seconds.
    Seconds(first + 10 - Time::time);
    // Leaves only the second request's lines in the log, so the count of one below belongs to it.
    harness->ClearLog();
    int closed = 0;
    EXPECT_FALSE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; })));
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(CountLogged("Time delay:10"), 1);
    // Without a continuation a refused request says nothing more.
    harness->ClearLog();
    EXPECT_FALSE(ads->ShowIntersitial(CallbackEvent()));
    EXPECT_FALSE(Logged("Time delay:"));
}

TEST_F(AdmobTest, ConfigurationStoresTheIntervalAndRestartsIt) {
    AdmobController* ads = Ready();
    // Longer than the 30 seconds set next, so the refusal that follows can only come from the
    // interval starting over.
    Seconds(50);
    ads->SetAdsData(30, 0);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 30.0f);
    EXPECT_EQ(Prefs::GetInt("OpenAdsOnAwake"), 0);
    EXPECT_FALSE(ads->ShowIntersitial(CallbackEvent([] {})));  // 50 s since start, 0 since the configuration
    Seconds(30.1);
    EXPECT_TRUE(ads->ShowIntersitial(CallbackEvent([] {})));
}

TEST_F(AdmobTest, NoInterstitialWithinTheIntervalAfterARewardedVideoWatchedThrough) {
    AdmobController* ads = Ready();
    Seconds(60);
    int rewarded = 0;
    ASSERT_TRUE(ads->ShowRewarded(CallbackEvent([&] { ++rewarded; }), CallbackEvent()));
    Seconds(5.1);
    ASSERT_TRUE(network->PressClose());
    ASSERT_TRUE(StepUntil([&] { return rewarded == 1; }, 1));
    ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialAvailable(); }, 2));
    // The video was closed 5.1 seconds after it opened, so more than 90 seconds have passed since
    // it was shown but fewer than 90 since the close. The refusal shows that the interval does not
    // count from the showing.
    Seconds(85);
    int closed = 0;
    EXPECT_FALSE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; })));
    EXPECT_EQ(closed, 1);
    // Now at least 91 seconds after the close, so the whole interval is over.
    Seconds(6);
    EXPECT_TRUE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; })));
}

// ---- closes and rewards ----

TEST_F(AdmobTest, AShownInterstitialContinuesAfterItsCloseAndTheNextLoadsAtOnce) {
    // Without this a fresh install would refuse the interstitial for its first 90 seconds.
    AdmobController::SetOpenAdsOnAwake(1);
    AdmobController* ads = Ready();
    int closed = 0;
    // Compared inside the continuation, which must run on the thread that steps the game even if
    // the close is reported from another.
    const auto mainId = std::this_thread::get_id();
    bool onMain = false;
    ASSERT_TRUE(ads->ShowIntersitial(CallbackEvent([&] {
        ++closed;
        onMain = std::this_thread::get_id() == mainId;
    })));
    EXPECT_FALSE(network->closeVisible()) << "the close button waits";
    Seconds(3.1);
    ASSERT_TRUE(network->closeVisible());
    // The ad can be closed by now but has not been, so the game must still be waiting.
    EXPECT_EQ(closed, 0);
    // The player taps the close button through the real input path.
    Vec2 corners[4];
    // Corners 0 and 2 lie opposite each other, so half their sum is the middle of the button.
    RectTransform::Of(network->overlay()->closeButton())->GetScreenCorners(corners);
    harness->TapScreen((corners[0] + corners[2]) * 0.5f);
    network->WaitIdle();
    ASSERT_TRUE(StepUntil([&] { return closed == 1; }, 1));
    Frame();  // the reload may be handed over a frame after the close's flag
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(network->showing());
    EXPECT_TRUE(Logged("Admob Reload Interstitial"));
    // The first load and the one that follows the close.
    EXPECT_EQ(network->LoadCount(Format::Interstitial), 2);
    // Further frames must not run the same continuation again.
    Seconds(2);
    EXPECT_EQ(closed, 1);
}

// `rewarded` and `closed` are the expected numbers of callback runs. In each row one is 1 and the
// other 0: a showing ends in a reward or in a plain close, not in both.
struct RewardCase {
    const char* what;
    double watchSeconds;  // before the player closes
    int rewarded, closed;
};

TEST_F(AdmobTest, ARewardIsPaidOnlyForAVideoWatchedToTheEnd) {
    const RewardCase cases[] = {
        {"watched through", 5.1, 1, 0},
        {"closed after a second", 1.0, 0, 1},
        {"closed at once", 0.0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AdmobController* ads = Ready();
        int rewarded = 0, closed = 0;
        ASSERT_TRUE(ads->ShowRewarded(CallbackEvent([&] { ++rewarded; }), CallbackEvent([&] { ++closed; })));
        // A video is used up as soon as it is shown, before it is closed.
        EXPECT_FALSE(ads->IsRewardVideoAvailable());
        Seconds(c.watchSeconds);
        ASSERT_TRUE(network->PressClose());
        // Long enough for the outcome to reach the callbacks and for the next video to load.
        Seconds(1);
        EXPECT_EQ(rewarded, c.rewarded);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(Logged("Admob RewardedVideoWatched"), c.rewarded == 1);
        EXPECT_TRUE(Logged("Admob OnAdClosed"));
        EXPECT_TRUE(ads->IsRewardVideoAvailable()) << "the next video loaded after the close";
    }
}

// One controller, many showings: each pays only for itself. A video watched to the end must not make
// later ones closed early pay too, and one closed early must not cost the next its reward.
TEST_F(AdmobTest, ASequenceOfShowingsPaysEachOnlyForItself) {
    AdmobController* ads = Ready();
    // The order matters: unpaid after paid, paid after unpaid, and two paid in a row.
    const struct {
        double watchSeconds;
        bool pays;
    } showings[] = {{5.1, true}, {1.0, false}, {0.0, false}, {5.1, true}, {5.1, true}, {2.0, false}};
    int rewarded = 0, closed = 0, expectedRewards = 0, expectedCloses = 0;
    for (const auto& showing : showings) {
        SCOPED_TRACE(showing.watchSeconds);
        ASSERT_TRUE(StepUntil([&] { return ads->IsRewardVideoAvailable(); }, 3));
        ASSERT_TRUE(ads->ShowRewarded(CallbackEvent([&] { ++rewarded; }), CallbackEvent([&] { ++closed; })));
        Seconds(showing.watchSeconds);
        ASSERT_TRUE(network->PressClose());
        Seconds(1);
        (showing.pays ? expectedRewards : expectedCloses) += 1;
        // Both running totals are checked after each showing, so a reward paid late or twice is
        // caught at the showing where it happens. The sequence ends with three of each.
        EXPECT_EQ(rewarded, expectedRewards);
        EXPECT_EQ(closed, expectedCloses);
    }
}

// The interval restarts when an interstitial shows: the next one waits the whole interval from that
// moment (read off the clock here, not from the controller).
TEST_F(AdmobTest, AShownInterstitialRestartsTheInterval) {
    AdmobController* ads = Ready();
    Seconds(100 - Time::time);  // past the fresh install's 90 s
    const double shownAt = Time::time;
    ASSERT_TRUE(ads->ShowIntersitial(CallbackEvent()));
    Seconds(3.1);
    ASSERT_TRUE(network->PressClose());
    ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialAvailable(); }, 2));
    for (double after : {10.0, 50.0, 89.0}) {
        // The times count from the showing, not from the previous request. The refusals must not
        // restart the interval: the last comes at 89 seconds, and the request at 90.1 still has to
        // succeed.
        Seconds(shownAt + after - Time::time);
        int closed = 0;
        EXPECT_FALSE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; }))) << after << " s after the last";
        EXPECT_EQ(closed, 1);
        // A refused request must leave the screen free as well.
        EXPECT_FALSE(network->showing());
    }
    Seconds(shownAt + 90.1 - Time::time);
    EXPECT_TRUE(ads->ShowIntersitial(CallbackEvent()));
}

TEST_F(AdmobTest, NothingLoadedAnswersAtOnce) {
    SetNoFill({Format::Interstitial, Format::Rewarded});
    AdmobController* ads = MakeAds();
    Seconds(1);
    int closed = 0;
    // No frame is stepped between the three requests, so each has to run its close callback within
    // the call for the count to reach 3.
    EXPECT_FALSE(ads->ShowRewarded(CallbackEvent(), CallbackEvent([&] { ++closed; })));
    EXPECT_TRUE(Logged("Reward based video ad is not ready yet"));
    EXPECT_FALSE(ads->ShowIntersitial(CallbackEvent([&] { ++closed; })));
    EXPECT_FALSE(ads->ShowRewardedInterstitialAd(CallbackEvent(), CallbackEvent([&] { ++closed; })));
    EXPECT_TRUE(Logged("Rewarded ad is not ready yet."));
    EXPECT_EQ(closed, 3);
    EXPECT_FALSE(ads->ShowRewarded(CallbackEvent(), CallbackEvent()));  // and with no continuation, nothing
}

TEST_F(AdmobTest, ARewardEarnedOfflineIsHeldUntilTheNetworkReturns) {
    AdmobController* ads = Ready();
    int rewarded = 0;
    ASSERT_TRUE(ads->ShowRewarded(CallbackEvent([&] { ++rewarded; }), CallbackEvent()));
    Seconds(5.1);
    // The connection goes after the reward is earned but before the close, so the outcome arrives
    // while the device is offline.
    reachability->Set(false);
    ASSERT_TRUE(network->PressClose());
    Seconds(10);
    EXPECT_EQ(rewarded, 0);
    // The outcome waits in this flag. Ten seconds of frames must neither pay it nor drop it.
    EXPECT_TRUE(ads->shared().isrewardclose);
    reachability->Set(true);
    // One frame after the connection is back is enough to pay, and the second that follows shows
    // that it is paid once.
    Frame();
    EXPECT_EQ(rewarded, 1);
    Seconds(1);
    EXPECT_EQ(rewarded, 1);
}

TEST_F(AdmobTest, RewardedInterstitialPaysThroughItsDismissal) {
    AdmobController* ads = MakeAds([](AdmobController& a) { a.rewardedInterstitialId = "test/ri"; });
    Frames(2);
    // This format is not loaded at start-up, so it needs both an id and this call.
    ads->LoadRewardedInterstitial();
    ASSERT_TRUE(StepUntil([&] { return ads->IsRewardInterstitialAvailable(); }, 2));
    std::vector<std::string> order;
    ASSERT_TRUE(ads->ShowRewardedInterstitialAd(CallbackEvent([&] { order.push_back("complete"); }),
                                                CallbackEvent([&] { order.push_back("close"); })));
    Seconds(5.1);
    ASSERT_TRUE(network->PressClose());
    Seconds(0.2);
    // Both callbacks run here, the close first. That differs from the rewarded video, where
    // watching to the end runs the reward callback alone.
    EXPECT_EQ(order, (std::vector<std::string>{"close", "complete"}));
    EXPECT_TRUE(Logged("Rewarded interstitial ad has presented."));
    EXPECT_TRUE(Logged("User Rewarded: 1"));
    EXPECT_TRUE(Logged("Rewarded interstitial ad has dismissed presentation."));
    EXPECT_TRUE(Logged("Rewarded interstitial ad has received a paid event."));
    // The load asked for above and the reload after the dismissal.
    EXPECT_EQ(network->LoadCount(Format::RewardedInterstitial), 2);
}

TEST_F(AdmobTest, MediationTestScreenOpensOnlyWhenAsked) {
    MakeAds([](AdmobController& a) { a.isTestMediation = true; });
    Frames(3);
    EXPECT_TRUE(Logged("Mediation Test Enable"));
    // An ASSERT, because the close below needs something on screen. This screen can be closed at
    // once, without the wait an interstitial has.
    ASSERT_TRUE(network->showing());
    ASSERT_TRUE(network->PressClose());
    Frames(2);
    EXPECT_TRUE(Logged("HandleMediationTestSuiteDismissed event received"));
}

TEST_F(AdmobTest, LoadedBannerIsShownThroughTheBridgeAndHidesOnRequest) {
    AdmobController* ads = nullptr;
    Tovrin::Bridge::BridgeController* bridge = nullptr;
    // The service controller, the ad controller and the bridge are created in one build, and the
    // lambda fills the two pointers used below.
    harness->Build([&] {
        GameObject* root = GameObject::Create("Services");
        root->AddComponent<TovrinMobileAds::ServiceController>();
        ads = GameObject::Create("Admob", root)->AddComponent<AdmobController>();
        bridge = GameObject::Create("Bridge")->AddComponent<Tovrin::Bridge::BridgeController>();
    });
    // The test does not ask for the banner: finishing its load has to be enough to bring it up.
    ASSERT_TRUE(StepUntil([&] { return network->bannerShowing(); }, 2));
    EXPECT_TRUE(Logged("=====Banner Show success!====="));
    EXPECT_TRUE(Logged("Admob Show banner"));
    EXPECT_EQ(ads->shared().currentRetryBanner.load(), 0);
    // Hiding and showing go through the bridge, with one frame after each call before the network
    // is asked for the banner's state.
    bridge->HideBannerAD();
    Frame();
    EXPECT_FALSE(network->bannerShowing());
    bridge->ShowBannerAd();
    Frame();
    EXPECT_TRUE(network->bannerShowing());
}

}  // namespace
