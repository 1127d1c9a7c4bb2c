// The game-to-services bridge: the interstitial level gate, rewarded requests and their single reward
// on the main thread, the first bridge winning, tracking events and the developer keys behind --dev.
#include <thread>

#include "FlowFixture.h"
#include "TestAdvertClient.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "levels/DataManager.h"
#include "services/ads/AdmobController.h"
#include "services/config/ServiceController.h"
#include "services/promotion/CommunityController.h"

namespace {

using Tovrin::Bridge::BridgeController;

// Fixture for the bridge tests. The base set-up runs first, then a test client takes the place of
// the advert client, so a test decides what is loaded, ends an advert with Finish and reads the
// request counts. Tests make their own bridge with Make, because some need a services root, a
// store or a second bridge beside it.
class BridgeTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        client = Install<TestAdvertClient>(&BridgeController::SetAdvertClient);
    }
    // Returns the component made inside the Build callback, so it relies on Build running that
    // callback before it returns.
    BridgeController* Make(const char* name = "Services") {
        BridgeController* b = nullptr;
        harness->Build([&] { b = GameObject::Create(name)->AddComponent<BridgeController>(); });
        return b;
    }
    TestAdvertClient* client = nullptr;
};

// One row of the level gate: the stored level, the limit set on the services root, and whether the
// request should get as far as the client.
struct GateCase {
    int storedLevel;
    int levelAllowADS;
    bool reachesClient;
};

TEST_F(BridgeTest, InterstitialOnlyAboveTheAllowedLevel) {
    // The stored level must be strictly above the limit: 3 against 3 is stopped, 4 against 3
    // passes. A negative stored level of -4 stays below a limit of 0 and is stopped too.
    const GateCase cases[] = {
        {0, 0, false}, {1, 0, true}, {3, 3, false}, {4, 3, true}, {2, 5, false}, {-4, 0, false},
    };
    BridgeController* bridge = Make("Bridge");
    TovrinMobileAds::ServiceController* root = nullptr;
    // The limit lives on the services root, so this test needs one; tests that make no root run on
    // the built-in defaults.
    harness->Build(
        [&] { root = GameObject::Create("Services")->AddComponent<TovrinMobileAds::ServiceController>(); });
    for (const auto& c : cases) {
        Prefs::SetInt("currentLevel", c.storedLevel);
        root->levelAllowADS = c.levelAllowADS;
        // Cleared for each row, so the expected count is 0 or 1 and not a running total.
        client->interstitialRequests = 0;
        int closed = 0;
        const bool shown = bridge->ShowIntersitialAd(CallbackEvent([&] { ++closed; }));
        EXPECT_FALSE(shown) << "nothing is loaded";
        EXPECT_EQ(client->interstitialRequests, c.reachesClient ? 1 : 0) << "level " << c.storedLevel;
        // Not shown either way: the continuation runs at once, exactly once.
        EXPECT_EQ(closed, 1) << "level " << c.storedLevel;
    }
    // One line per row, six in all: it is logged even when the gate stops the request or nothing
    // is loaded, so it does not prove that an advert was shown.
    EXPECT_EQ(CountLogged("=====Intersitial Show success!====="), 6);
}

// Until a configuration arrives the game's own defaults hold, the same as its packaged record: no
// interstitial before stored level 10, and at least 90 s between two.
TEST_F(BridgeTest, WithoutAConfigurationInterstitialsWaitForLevelTenAndNinetySeconds) {
    BridgeController* bridge = Make();
    // Pairs of stored level and expected requests. Levels 9 and 10 sit on either side of the
    // default gate, so a shift by one in either direction fails here.
    const std::pair<int, int> cases[] = {{3, 0}, {9, 0}, {10, 1}, {25, 1}};
    for (const auto& [storedLevel, requests] : cases) {
        Prefs::SetInt("currentLevel", storedLevel);
        client->interstitialRequests = 0;
        bridge->ShowIntersitialAd();
        EXPECT_EQ(client->interstitialRequests, requests) << "stored level " << storedLevel;
    }
    // The interval is static and the next step overwrites it, so the default has to be read first.
    EXPECT_FLOAT_EQ(TovrinMobileAds::AdmobController::TimeShowAdDefault(), 90.0f);
    // A configuration still decides.
    TovrinMobileAds::AdmobController::SetTimeShowAdDefault(30.0f);
    EXPECT_FLOAT_EQ(TovrinMobileAds::AdmobController::TimeShowAdDefault(), 30.0f);
}

TEST_F(BridgeTest, ShownInterstitialContinuesAfterItsCloseOnTheMainThread) {
    BridgeController* bridge = Make();
    Prefs::SetInt("currentLevel", 12);  // above the packaged gate
    client->interstitialLoaded = true;
    int closed = 0;
    EXPECT_TRUE(bridge->ShowIntersitialAd(CallbackEvent([&] { ++closed; })));
    EXPECT_EQ(closed, 0);
    // Ends the interstitial. The close is queued here, so the count stays 0 until a frame has run.
    client->Finish(false);
    EXPECT_EQ(closed, 0);  // arrives through the main thread's queue
    Frames(1);
    EXPECT_EQ(closed, 1);
    // Extra frames give a second queued close the chance to show itself.
    Frames(3);
    EXPECT_EQ(closed, 1);
}

TEST_F(BridgeTest, RewardedWithNothingLoadedDoesNothing) {
    BridgeController* bridge = Make();
    int rewarded = 0;
    // With nothing loaded the reward is dropped, unlike an interstitial's continuation, which runs
    // at once when nothing is shown.
    EXPECT_FALSE(bridge->ShowRewardedAd(CallbackEvent([&] { ++rewarded; })));
    Frames(3);
    EXPECT_EQ(rewarded, 0);
    EXPECT_TRUE(Logged("=====Rewarded Show success!====="));
    EXPECT_TRUE(analytics->events().empty());
}

TEST_F(BridgeTest, RewardRunsOnceOnTheMainThreadOnlyWhenEarned) {
    BridgeController* bridge = Make();
    const auto mainThread = std::this_thread::get_id();
    int rewarded = 0;
    bool onMain = false;
    // The same callback serves both requests, so the count carries over: 1 after the earned
    // reward, and still 1 after the video closed early.
    auto reward = CallbackEvent([&] {
        ++rewarded;
        onMain = std::this_thread::get_id() == mainThread;
    });

    client->rewardedLoaded = true;
    EXPECT_TRUE(bridge->ShowRewardedAd(reward));
    client->Finish(true);
    Frames(3);
    EXPECT_EQ(rewarded, 1);
    EXPECT_TRUE(onMain);

    client->rewardedLoaded = true;
    EXPECT_TRUE(bridge->ShowRewardedAd(reward));
    client->Finish(false);  // closed early
    Frames(3);
    EXPECT_EQ(rewarded, 1);
}

// How the client delivers its report and how many times it repeats it. The expected number of runs
// is 1 in all rows, so it is not a column.
struct DeliveryCase {
    TestAdvertClient::Delivery delivery;
    int reports;
};

// However the client reports (its own thread or the main thread's queue, once or twice), each
// continuation runs once, on the main thread, in a later frame.
TEST_F(BridgeTest, ContinuationsRunOnceOnTheMainThreadHoweverTheClientReports) {
    using D = TestAdvertClient::Delivery;
    const DeliveryCase cases[] = {
        {D::Queued, 1}, {D::Queued, 2}, {D::OnWorkerThread, 1}, {D::OnWorkerThread, 2}};
    BridgeController* bridge = Make();
    Prefs::SetInt("currentLevel", 12);  // above the packaged gate
    const auto mainThread = std::this_thread::get_id();
    for (const auto& c : cases) {
        client->delivery = c.delivery;
        client->reports = c.reports;
        int runs = 0;
        bool offMain = false;
        // Once a run happens off the main thread the flag stays set, so a later run on the right
        // thread cannot hide it.
        CallbackEvent count([&] {
            ++runs;
            offMain = offMain || std::this_thread::get_id() != mainThread;
        });
        const char* kinds[] = {"reward", "interstitial close", "rewarded close"};
        for (const char* kind : kinds) {
            // Reset per kind, since the three kinds share one callback and one counter.
            runs = 0;
            const std::string k = kind;
            if (k == "interstitial close") {
                client->interstitialLoaded = true;
                ASSERT_TRUE(bridge->ShowIntersitialAd(count));
            } else {
                client->rewardedLoaded = true;
                // The first argument is the reward and the second the close; an empty reward
                // leaves the close as the one continuation that can count.
                ASSERT_TRUE(k == "reward" ? bridge->ShowRewardedAd(count)
                                          : bridge->ShowRewardedAd({}, count));
            }
            client->Finish(k == "reward");
            // Still 0 straight after the report, even from a worker thread: the continuation waits
            // for a later frame.
            EXPECT_EQ(runs, 0) << kind << ", reports " << c.reports;
            Frames(3);
            EXPECT_EQ(runs, 1) << kind << ", reports " << c.reports;
            EXPECT_FALSE(offMain) << kind;
        }
    }
}

TEST_F(BridgeTest, NothingShownClosesAtOnceAndNoneStaysNone) {
    BridgeController* bridge = Make();
    Prefs::SetInt("currentLevel", 12);  // above the packaged gate
    int closed = 0;
    EXPECT_FALSE(bridge->ShowRewardedAd({}, CallbackEvent([&] { ++closed; })));
    EXPECT_EQ(closed, 1);  // synchronously, inside the request
    EXPECT_FALSE(bridge->ShowIntersitialAd(CallbackEvent([&] { ++closed; })));
    EXPECT_EQ(closed, 2);
    // A request without a continuation must be harmless, and the frames after it show that neither
    // earlier close was queued as well as run at once.
    EXPECT_FALSE(bridge->ShowIntersitialAd());
    Frames(2);
    EXPECT_EQ(closed, 2);
}

TEST_F(BridgeTest, ASecondBridgeDestroysItself) {
    BridgeController* first = Make("Services");
    Frames(1);
    // A later scene's bridge, made during a frame as a scene switch makes it.
    bool made = false;
    World::Get().frameStartHooks.push_back([&] {
        // The hook stays registered after this frame, so the guard keeps it from making another
        // bridge when it is called again.
        if (made) return;
        made = true;
        BuildScope scope;
        GameObject::Create("Services (again)")->AddComponent<BridgeController>();
    });
    Frames(1);
    ASSERT_TRUE(made);
    // The whole object is gone by the end of the frame that made it, not just its bridge
    // component.
    EXPECT_EQ(GameObject::Find("Services (again)"), nullptr);
    EXPECT_EQ(BridgeController::instance(), first);
    EXPECT_TRUE(first->gameObject()->persistent());
    // One more frame checks that the second bridge's removal did not clear the instance held by
    // the first.
    Frames(1);
    EXPECT_EQ(BridgeController::instance(), first);
}

TEST_F(BridgeTest, TrackingSendsOneAnalyticsAndOneAttributionEvent) {
    BridgeController* bridge = Make();
    bridge->TrackingDataGame("more_tube");
    // Comparing the whole list also catches a duplicate or an extra event, which a search for the
    // name would miss.
    EXPECT_EQ(analytics->events(), std::vector<std::string>{"more_tube"});
    EXPECT_EQ(attribution->events(), std::vector<std::string>{"more_tube"});
}

TEST_F(BridgeTest, CommunityCallbacksFireAndPagesOpenOnlyWithAnAddress) {
    BridgeController* bridge = Make();
    int fired = 0;
    CallbackEvent cb([&] { ++fired; });
    bridge->RateGame(cb);
    bridge->ShareGame(cb);
    bridge->ShowFacebook(cb);
    bridge->ShowInstagram(cb);
    bridge->ShowTwitter(cb);
    bridge->Moregames();
    // Five calls take the callback and Moregames takes none. The callbacks fire although no page
    // could be opened.
    EXPECT_EQ(fired, 5);
    EXPECT_TRUE(urls->opened.empty());
    // With the community component beside the bridge, the social and store pages open through it.
    TovrinMobileAds::CommunityController* community = nullptr;
    // Added after the bridge is already up, so the bridge has to find the component at this point
    // and not just when it was created.
    harness->Build([&] {
        community = bridge->gameObject()->AddComponent<TovrinMobileAds::CommunityController>();
        community->urlFacebook = "https://example.org/decant";
        community->urlInstagram = "https://example.org/photos";
        community->urlMoregames = "market://search?q=pub:Tovrin";
    });
    bridge->ShowFacebook();
    bridge->ShowInstagram();
    bridge->Moregames();
    EXPECT_EQ(urls->opened,
              (std::vector<std::string>{"https://example.org/decant", "https://example.org/photos",
                                        "market://search?q=pub:Tovrin"}));
    bridge->PublishHighScore(42);
    bridge->CheckTutComplete(true);
    // The log is not cleared between the two halves, so lines from either count. The texts must
    // match what the bridge writes, including the score joined directly to the word after it.
    for (const char* line : {"=====Rate Success=====", "=====Share Success=====",
                             "=====Show Facebook Success=====", "=====Show Instagram Success=====",
                             "=====Show Twitter Success=====", "=====Show Moregames success!=====",
                             "=====Publish Score:42Success=====", "=====Tuturial success!====="})
        EXPECT_TRUE(Logged(line)) << line;
}

TEST_F(BridgeTest, BannerRequestsReachTheClient) {
    BridgeController* bridge = Make();
    // No stored level is set here: banner requests reach the client without passing the
    // interstitial's level gate.
    bridge->ShowBannerAd();
    bridge->HideBannerAD();
    EXPECT_EQ(client->bannerShows, 1);
    EXPECT_EQ(client->bannerHides, 1);
    EXPECT_TRUE(Logged("=====Banner Show success!====="));
    EXPECT_TRUE(Logged("=====Banner Hide success!====="));
}

// Adds a store to the bridge fixture, since the developer keys change the drop balance and the
// stored level.
class DeveloperKeys : public BridgeTest {
protected:
    void MakeWithStore() {
        Make();
        harness->Build([&] { data = GameObject::Create("Data")->AddComponent<DataManager>(); });
        // Non-zero starting values, so that both an unwanted change and a wipe can be told apart
        // from the start.
        Prefs::SetInt("waterDrop", 5);
        Prefs::SetInt("currentLevel", 7);
    }
    DataManager* data = nullptr;
};

// Relies on the static developer flag being off when the test starts.
TEST_F(DeveloperKeys, IgnoredWithoutDev) {
    MakeWithStore();
    harness->PressKey(static_cast<int>(Key::Space));
    harness->PressKey(static_cast<int>(Key::KeypadEnter));
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 5);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 7);
}

TEST_F(DeveloperKeys, WorkWithDev) {
    // The flag is static, so it can be set before the bridge exists.
    BridgeController::developerKeys = true;
    MakeWithStore();
    // Space adds 1000 drops, 5 becoming 1005. It is pressed before Enter, which removes the
    // balance.
    harness->PressKey(static_cast<int>(Key::Space));
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 1005);
    harness->PressKey(static_cast<int>(Key::KeypadEnter));
    // Enter deletes the keys. HasKey is asked because a stored 0 and a missing key could read the
    // same through GetInt.
    EXPECT_FALSE(Prefs::HasKey("currentLevel"));
    EXPECT_FALSE(Prefs::HasKey("waterDrop"));
}

}  // namespace
