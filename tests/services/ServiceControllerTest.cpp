// The services root: the dependency check and app-open event, the fetch and its outcomes, the record
// applied on the main thread (interstitial pacing, the ad-free levels, the promotion content), the
// packaged fallback for a value that does not read, and the social start-up. One case fetches over HTTP
// from a loopback server with the desktop client.
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "engine/services/DesktopRemoteConfigClient.h"
#include "harness/LoopbackServer.h"
#include "levels/DataManager.h"
#include "services/config/FacebookController.h"
#include "services/config/ServiceController.h"
#include "services/config/StoredCrossPromotion.h"

namespace {

using Tovrin::Bridge::BridgeController;
using TovrinMobileAds::ServiceController;
using State = RemoteConfigClient::TaskState;
using Status = RemoteConfigClient::FetchStatus;
using Reason = RemoteConfigClient::FailureReason;

// The optional switches differ between places on purpose: startShowVideo is 1 while
// endgameShowVideo is 0, so a record whose start and end-of-game members were swapped would fail
// the checks. "somethingNew" is a member the reader does not know, and it must not stop the rest
// from being read. The key spellings, "timeIntersitialDefault" included, are the ones that have to
// match.
constexpr const char* kConfig = R"({"LevelAllowADS": 2, "timeIntersitialDefault": 30, "firstTime": 1,
    "enableCrossPromotion": 1, "iconUrl": "https://example.org/icon.png", "bannerUrl": "https://example.org/b.png",
    "videoUrl": "https://example.org/v.mp4", "videoUrlEndGame": "https://example.org/e.mp4",
    "androidApp": "market://details?id=org.example", "iosApp": "123", "startShowVideo": 1,
    "endgameShowVideo": 0, "menuShowIcon": 1, "endgameShowIcon": 0, "settingShowBanner": 1,
    "endgameShowBanner": 0, "countries": [{"code": "VN", "banner": "b", "inter": "i", "reward": "r",
    "native": "n"}], "somethingNew": {"x": [1, 2]}})";

// Prepare the clients first and call MakeRoot() afterwards, because the root takes its dependency
// status and fetch result from whatever is installed then. The fixture leaves the fetch set to
// fail, so a test that wants a record applied calls Serve() or installs another client.
class ServicesRootTest : public AdsTest {
protected:
    // The start scene's services: the root with the ad controller under it, and the bridge beside it.
    ServiceController* MakeRoot() {
        ServiceController* root = nullptr;
        harness->Build([&] {
            GameObject* obj = GameObject::Create("Services");
            root = obj->AddComponent<ServiceController>();
            // Unlike MakeAds(), this leaves the ad controller with its own unit ids and flags.
            GameObject::Create("Admob", obj)->AddComponent<AdmobController>();
            GameObject::Create("Facebook", obj)->AddComponent<TovrinMobileAds::FacebookController>();
            GameObject::Create("Bridge")->AddComponent<BridgeController>();
        });
        return root;
    }
    // Overrides the failing fetch set by the fixture and replaces the whole served map. The value
    // is passed on as raw text and is not checked here, so broken records can be served the same
    // way.
    void Serve(const std::string& value) {
        remoteConfig->fetchState = State::Completed;
        remoteConfig->fetchStatus = Status::Success;
        remoteConfig->served = {{"mobile_ads_android", value}};
    }
    // The reference points into the root, so it must not be kept across a TearDown().
    const Tovrin::CrossPromotion::StoredCrossPromotion& Promotion(ServiceController* root) {
        return root->storedPromotion();
    }
};

TEST_F(ServicesRootTest, AFetchedConfigurationIsAppliedInTheNextFrame) {
    Serve(kConfig);
    ServiceController* root = MakeRoot();
    // This log line marks that a record has been applied, whether fetched or packaged. The limit
    // of one second is 60 frames of the fixed clock.
    ASSERT_TRUE(StepUntil([&] { return Logged("thanh cong roi"); }, 1));
    // Comparing the whole list also proves that the event was sent just once.
    EXPECT_EQ(analytics->events(), std::vector<std::string>{"app_open"});
    EXPECT_TRUE(Logged("Fetching data..."));
    EXPECT_TRUE(Logged("Fetch completed successfully!"));
    EXPECT_EQ(remoteConfig->activateCalls, 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 30.0f);
    // Comes from "firstTime" in the record, which is 1 here; the packaged record gives 0.
    EXPECT_EQ(Prefs::GetInt("OpenAdsOnAwake"), 1);
    EXPECT_EQ(root->levelAllowADS, 2);
    ASSERT_EQ(root->s3Data.countries.size(), 1u);
    EXPECT_EQ(root->s3Data.countries[0].code, "VN");
    const auto& p = Promotion(root);
    EXPECT_EQ(p.calls, 1);
    EXPECT_EQ(p.iconURL, "https://example.org/icon.png");
    EXPECT_EQ(p.videoURLEndgame, "https://example.org/e.mp4");
    EXPECT_EQ(p.AndroidAppPackage, "market://details?id=org.example");
    EXPECT_EQ(p.EnableVideoOnStart, 1);
    EXPECT_EQ(p.EnableIconOnMenu, 1);
    EXPECT_EQ(p.EnableBannerOnSetting, 1);
    EXPECT_EQ(p.enableCrossPromotion, 1);
    // Steps 300 more frames to show that neither the fetch nor the applying repeats. It also gives
    // the test network time to finish its half-second load before an interstitial is asked for
    // below.
    Seconds(5);
    EXPECT_EQ(CountLogged("thanh cong roi"), 1) << "applied once per fetch";
    EXPECT_EQ(remoteConfig->fetchCalls, 1);

    // Interstitials are asked of the ad controller from stored level 3 on, and with "firstTime" 1 the
    // first one shows without waiting for the interval.
    int closed = 0;
    // LevelAllowADS is 2 and the stored level must be above it: level 2 is refused, level 3 is let
    // through. A refused request still runs its callback at once, so closed becomes 1 and the
    // caller is not left waiting.
    Prefs::SetInt("currentLevel", 2);
    EXPECT_FALSE(BridgeController::instance()->ShowIntersitialAd(CallbackEvent([&] { ++closed; })));
    EXPECT_EQ(closed, 1);
    // The interval line is missing, so the level check turned the request away before the pacing
    // was reached.
    EXPECT_FALSE(Logged("timeShowAdsFinal"));
    Prefs::SetInt("currentLevel", 3);
    EXPECT_TRUE(BridgeController::instance()->ShowIntersitialAd(CallbackEvent([&] { ++closed; })));
    EXPECT_TRUE(Logged("timeShowAdsFinal   30"));
    // Still 1, because no frame has been stepped since the ad opened and its closing callback has
    // not run.
    EXPECT_EQ(closed, 1);
}

TEST_F(ServicesRootTest, AMinimalRecordReadsWithDefaults) {
    // The members left out read as zero or empty. The interval of 0 below, rather than the
    // packaged 90, shows that a partial record is accepted as it is.
    Serve(R"({"LevelAllowADS": 4, "unknown": true})");
    ServiceController* root = MakeRoot();
    ASSERT_TRUE(StepUntil([&] { return Logged("thanh cong roi"); }, 1));
    EXPECT_EQ(root->levelAllowADS, 4);
    EXPECT_TRUE(root->s3Data.countries.empty());
    EXPECT_FLOAT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 0.0f);
    EXPECT_EQ(Promotion(root).iconURL, "");
}

TEST_F(ServicesRootTest, AValueThatDoesNotReadFallsBackToThePackagedRecord) {
    // The brackets balance, so this is well-formed text of over 200,000 characters; it must be
    // turned down without exhausting the stack.
    const std::string deep = "{\"countries\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // In order: empty text, text cut short, a list in place of the record, a string and then a
    // fraction where a whole number belongs, an object where a list belongs, and the deep nesting.
    // One bad member is enough to reject the whole record.
    const std::string broken[] = {"",
                                  "{not json",
                                  "[1, 2]",
                                  R"({"LevelAllowADS": "two"})",
                                  R"({"timeIntersitialDefault": 2.5})",
                                  R"({"countries": {}})",
                                  deep};
    for (const std::string& value : broken) {
        // Cut to 40 characters so that a failure does not print the whole deep value.
        SCOPED_TRACE(value.substr(0, 40));
        // Each round needs a fresh world: a root left from the round before would make the new one
        // remove itself, and its log line would end the wait too early. Tearing down first keeps
        // the calls paired with the ones the test framework makes around the test.
        TearDown();
        SetUp();
        Serve(value);
        ServiceController* root = MakeRoot();
        ASSERT_TRUE(StepUntil([&] { return Logged("thanh cong roi"); }, 1));
        // The packaged "jsonData": interstitials from level 10, every 90 s, no first-start exception.
        EXPECT_EQ(root->levelAllowADS, 9);
        EXPECT_FLOAT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 90.0f);
        EXPECT_EQ(Prefs::GetInt("OpenAdsOnAwake"), 0);
        EXPECT_EQ(Promotion(root).calls, 1);
        // The promotion content is handed over once even when the record switches promotion off.
        EXPECT_EQ(Promotion(root).enableCrossPromotion, 0);
    }
}

// One way for a fetch to end, with the log fragments expected from it. State and status are set
// separately, so a task can complete while its status is still not a success.
struct FailedFetch {
    State state;
    Status status;
    Reason reason;
    std::vector<const char*> lines;
};

TEST_F(ServicesRootTest, AFailedFetchAppliesNothing) {
    const FailedFetch cases[] = {
        {State::Canceled,
         Status::Failure,
         Reason::Error,
         {"Fetch canceled.", "Fetch failed for unknown reason"}},
        {State::Faulted,
         Status::Failure,
         Reason::Throttled,
         {"Fetch encountered an error.", "Fetch throttled until "}},
        {State::Faulted, Status::Failure, Reason::Invalid, {"Fetch encountered an error."}},
        {State::Completed,
         Status::Pending,
         Reason::Error,
         {"Fetch completed successfully!", "Latest Fetch call still pending."}},
        {State::Completed, Status::NoFetchYet, Reason::Error, {"Fetch completed successfully!"}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // 50 is neither the served 30 nor the packaged 90, so applying either record would show.
        Prefs::SetFloat("TimeShowAdDefault", 50);
        // A good record is on offer in every case, so only the fetch result can be what keeps it
        // from being applied.
        remoteConfig->served = {{"mobile_ads_android", kConfig}};
        remoteConfig->fetchState = c.state;
        remoteConfig->fetchStatus = c.status;
        remoteConfig->failureReason = c.reason;
        ServiceController* root = MakeRoot();
        // There is no success line to wait for, so a full second is stepped before checking that
        // nothing happened.
        Seconds(1);
        for (const char* line : c.lines) EXPECT_TRUE(Logged(line)) << line;
        EXPECT_FALSE(Logged("thanh cong roi"));
        EXPECT_EQ(remoteConfig->activateCalls, 0);
        // A failed fetch does not use the packaged record either; that is kept for a fetch that
        // succeeds with a value that cannot be read.
        EXPECT_EQ(root->levelAllowADS, ServiceController::kDesignLevelAllowADS);
        EXPECT_FLOAT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 50.0f);
        EXPECT_EQ(Promotion(root).calls, 0);
    }
}

TEST_F(ServicesRootTest, UnavailableClientsFetchNothingAndSayWhy) {
    remoteConfig->dependencyStatus = 3;
    ServiceController* root = MakeRoot();
    Seconds(1);
    EXPECT_EQ(root->dependencyStatus.load(), 3);
    EXPECT_TRUE(Logged("UnavailableMissing"));
    EXPECT_EQ(remoteConfig->fetchCalls, 0);
    // The app-open event is held back along with the fetch when the dependency check fails.
    EXPECT_TRUE(analytics->events().empty());
}

TEST_F(ServicesRootTest, ASecondRootRemovesItselfAndTheFirstKeepsItsAdController) {
    ServiceController* first = MakeRoot();
    // Lets the first root settle before a rival appears.
    Frame();
    harness->Build([&] {
        GameObject* again = GameObject::Create("Services (again)");
        again->AddComponent<ServiceController>();
    });
    Frame();
    EXPECT_EQ(ServiceController::instance(), first);
    EXPECT_EQ(GameObject::Find("Services (again)"), nullptr);
    EXPECT_NE(first->Admob(), nullptr);
    EXPECT_NE(first->Facebook(), nullptr);
    // The second root has no ad controller beneath it, so the bridge must still point at the first
    // one's. The cast gives both sides the same pointer type.
    EXPECT_EQ(&BridgeController::advertClient(), static_cast<TovrinMobileAds::AdvertClient*>(first->Admob()));
}

TEST_F(ServicesRootTest, TheSocialSdkIsStartedOrActivated) {
    struct Sdk : SocialSdk {
        bool initialized = false;
        int inits = 0, activations = 0;
        bool IsInitialized() const override { return initialized; }
        // Only counts the call and leaves initialized as it was, so the two paths stay apart in
        // the checks.
        void Init() override { ++inits; }
        void ActivateApp() override { ++activations; }
    };
    for (bool already : {false, true}) {
        SCOPED_TRACE(already);
        TearDown();
        SetUp();
        auto owned = std::make_unique<Sdk>();
        Sdk* sdk = owned.get();
        sdk->initialized = already;
        Services::SetSocialSdk(std::move(owned));
        MakeRoot();
        // Checked without stepping a frame, so the choice between starting and activating has to
        // be made while the scene is being built.
        EXPECT_EQ(sdk->inits, already ? 0 : 1);
        EXPECT_EQ(sdk->activations, already ? 1 : 0);
    }
}

TEST_F(ServicesRootTest, TheDesktopClientFetchesTheConfigurationOverHttp) {
    LoopbackServer server;
    nlohmann::json body;
    // Stored as a JSON string, so the record travels as escaped text inside the answer; the
    // deep-nesting test below sends an object instead.
    body["mobile_ads_android"] = kConfig;
    server.Route("/remote-config", {200, body.dump()});
    // Replaces the fixture's fake, so remoteConfig must not be used after this.
    Services::SetRemoteConfig(std::make_unique<DesktopRemoteConfigClient>(
        DesktopRemoteConfigClient::Settings{server.Url("/remote-config")}));
    ServiceController* root = MakeRoot();
    // The answer comes back through the main thread's queue: let real time pass for the loopback
    // round trip while the frames are stepped.
    for (int i = 0; i < 2000 && !Logged("thanh cong roi"); ++i) {
        // StepUntil() would spend its frames without waiting for the network. Here 2000 rounds of
        // up to 10 ms allow about 20 s of waiting, and the loop ends as soon as the line appears.
        MainThread::WaitForWork(std::chrono::milliseconds(10));
        Frame();
    }
    ASSERT_TRUE(Logged("thanh cong roi"));
    EXPECT_EQ(root->levelAllowADS, 2);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 30.0f);
}

// An answer nested a hundred thousand deep: read without crashing, the deep member left out, and the
// game goes on with its packaged record.
TEST_F(ServicesRootTest, ADeeplyNestedAnswerFallsBackToThePackagedRecord) {
    LoopbackServer server;
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The deep list appears twice, once under an unrelated member and once inside the record
    // itself, so both skipping and reading have to cope with it.
    server.Route("/remote-config",
                 {200, R"({"x":)" + deep + R"(, "mobile_ads_android": {"LevelAllowADS":)" + deep + "}}"});
    Services::SetRemoteConfig(std::make_unique<DesktopRemoteConfigClient>(
        DesktopRemoteConfigClient::Settings{server.Url("/remote-config")}));
    ServiceController* root = MakeRoot();
    for (int i = 0; i < 2000 && !Logged("thanh cong roi"); ++i) {
        MainThread::WaitForWork(std::chrono::milliseconds(10));
        Frame();
    }
    ASSERT_TRUE(Logged("thanh cong roi"));
    EXPECT_TRUE(Logged("\"mobile_ads_android\" nests deeper than"));
    EXPECT_EQ(root->levelAllowADS, 9);  // the packaged "jsonData"
    EXPECT_FLOAT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 90.0f);
}

TEST_F(ServicesRootTest, TheDesktopClientWithoutAnAddressFailsAsWithNoNetwork) {
    Services::SetRemoteConfig(
        std::make_unique<DesktopRemoteConfigClient>(DesktopRemoteConfigClient::Settings{}));
    ServiceController* root = MakeRoot();
    // Waits for the line giving the reason, as a failed fetch never logs the applied line.
    for (int i = 0; i < 2000 && !Logged("Fetch failed for unknown reason"); ++i) {
        MainThread::WaitForWork(std::chrono::milliseconds(10));
        Frame();
    }
    EXPECT_TRUE(Logged("Fetch encountered an error."));
    EXPECT_TRUE(Logged("Fetch failed for unknown reason"));
    // As with the other failed fetches, the level stays at its design value and no packaged record
    // is applied.
    EXPECT_EQ(root->levelAllowADS, ServiceController::kDesignLevelAllowADS);
}

}  // namespace
