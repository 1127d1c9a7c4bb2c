// The promotion in the running game: with a configuration applied in the start scene, the game scene
// opens on the start video (from the cache), the corner icon carries the downloaded picture, and
// tapping it or closing the video works through the real input path.
#include "PromotionFixture.h"
#include "PromotionServer.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/VideoPlayer.h"
#include "engine/VideoStream.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "scenes/GameScene.h"
#include "services/config/ServiceController.h"
#include "services/promotion/CommunityController.h"
#include "services/promotion/CrossPromotionManager.h"
#include "services/promotion/VideoCache.h"

namespace {

namespace fs = std::filesystem;
using Tovrin::CrossPromotion::VideoCache;

class PromotionScreensTest : public PromotionTest {
protected:
    void SetUp() override {
        PromotionTest::SetUp();
        RegisterGameScenes();
    }
    void TapButton(GameObject* obj) {
        Vec2 c[4];
        obj->GetComponent<RectTransform>()->GetScreenCorners(c);
        harness->TapScreen((c[0] + c[2]) * 0.5f);
    }
    // Found through what the scene wired (hidden objects are not found by name).
    static GameObject* StartPanel() {
        CrossPromotionManager* m = CrossPromotionManager::instance();
        return m && m->videoPlayer ? m->videoPlayer->gameObject()->parent() : nullptr;
    }
    static GameObject* IconHolder() {
        GameObject* hud = GameObject::Find("HudCanvas");
        return hud ? hud->FindChild("PromotionIcon") : nullptr;
    }
    PromotionServer server;
};

TEST_F(PromotionScreensTest, TheGameOpensOnTheStartVideoAndTheIconLeadsToTheStore) {
    Prefs::SetInt("currentLevel", 3);
    fs::create_directories(dataDir / "VideoCache");
    fs::copy_file(Fixture("promo.mp4"), fs::path(VideoCache::PathFor("https://cdn.example/v/promo.mp4")));
    server.Serve("/icon.png", PromotionServer::Reply::Body(Png(16, 16, 250, 120, 30)));

    harness->LoadScene(0);
    Frames(1);
    Controller* content = Controller::instance();
    ASSERT_NE(content, nullptr) << "the start scene makes the promotion controller";
    const std::string store = "market://details?id=com.tovrin.other";
    content->SetUrl(server.Url("/icon.png"), "", "https://cdn.example/v/promo.mp4", "", store, "", 1, 0, 1, 0,
                    0, 0, 1);
    FinishDownloads();
    ASSERT_NE(content->appIcon, nullptr);

    ASSERT_TRUE(harness->StepUntil(
        [] {
            return GamePlay::instance() && !GamePlay::instance()->tubes.empty() && DataManager::instance() &&
                   !DataManager::instance()->loading();
        },
        10.0f));
    GameObject* startPanel = StartPanel();
    GameObject* iconHolder = IconHolder();
    ASSERT_NE(startPanel, nullptr);
    ASSERT_NE(iconHolder, nullptr);
    EXPECT_TRUE(startPanel->activeSelf());
    EXPECT_TRUE(iconHolder->activeSelf());
    EXPECT_EQ(iconHolder->GetComponentInChildren<Image>() != nullptr, true);

    VideoPlayer* player = CrossPromotionManager::instance()->videoPlayer;
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(player->url, (fs::path(VideoCache::PathFor("https://cdn.example/v/promo.mp4"))).string());
    ASSERT_TRUE(player->stream()->WaitForFrames(1, std::chrono::seconds(20)));
    Frames(15);  // the first picture shows and the panel fades in
    EXPECT_GE(player->framesShown(), 1);

    // The video covers the board: a tap on it is the promotion click.
    TapButton(player->gameObject());
    ASSERT_EQ(urls->opened, std::vector<std::string>{store});
    EXPECT_EQ(analytics->events().back(), "cross_promotion");
    // Its close button hides it, and then the corner icon is reachable.
    TapButton(player->gameObject()->FindChild("Close"));
    EXPECT_FALSE(startPanel->activeSelf());
    TapButton(iconHolder);
    EXPECT_EQ(urls->opened.size(), 2u);
}

// On a phone's 9:16 screen the level-complete card, stars and all, leaves room under it for the
// end-of-level video above the advert band.
TEST_F(PromotionScreensTest, APhoneScreenHasRoomForTheEndVideoUnderTheLevelCompleteCard) {
    harness->LoadScene(0);
    ASSERT_TRUE(harness->StepUntil(
        [] { return GamePlay::instance() && DataManager::instance() && DataManager::instance()->loaded(); },
        10.0f));
    ASSERT_EQ(Screen::height() * 9, Screen::width() * 16);
    CrossPromotionManager* m = CrossPromotionManager::instance();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->videoPlayerEndGame, nullptr) << "no room for the end-of-level video";
}

TEST_F(PromotionScreensTest, WithoutAConfigurationNothingOfThePromotionShows) {
    Prefs::SetInt("currentLevel", 3);
    harness->LoadScene(0);
    ASSERT_TRUE(harness->StepUntil(
        [] {
            return GamePlay::instance() && !GamePlay::instance()->tubes.empty() && DataManager::instance() &&
                   !DataManager::instance()->loading();
        },
        10.0f));
    ASSERT_NE(StartPanel(), nullptr);
    ASSERT_NE(IconHolder(), nullptr);
    EXPECT_FALSE(StartPanel()->activeSelf());
    EXPECT_FALSE(IconHolder()->activeSelf());
    EXPECT_TRUE(Logged("No Icon"));
    EXPECT_EQ(downloads->started(), 0u);
}

}  // namespace

namespace {

// The services root of the start scene hands a fetched configuration to the promotion controller,
// which stores the switches and fetches the icon.
TEST_F(PromotionScreensTest, AFetchedConfigurationReachesThePromotionController) {
    server.Serve("/icon.png", PromotionServer::Reply::Body(Png(4, 4, 10, 200, 10)));
    remoteConfig->fetchState = RemoteConfigClient::TaskState::Completed;
    remoteConfig->fetchStatus = RemoteConfigClient::FetchStatus::Success;
    remoteConfig->served = {
        {"mobile_ads_android", R"({"enableCrossPromotion": 1, "iconUrl": ")" + server.Url("/icon.png") +
                                   R"(", "videoUrl": "https://cdn.example/v.mp4", "startShowVideo": 1,
                                 "androidApp": "market://details?id=com.tovrin.other", "settingShowBanner": 1})"}};
    harness->LoadScene(0);
    ASSERT_TRUE(harness->StepUntil(
        [] { return Controller::instance() && Controller::instance()->EnableCrossPromotion; }, 2.0f));
    Controller* content = Controller::instance();
    EXPECT_EQ(content->videoURL, "https://cdn.example/v.mp4");
    EXPECT_EQ(content->AndroidAppPackage, "market://details?id=com.tovrin.other");
    EXPECT_EQ(Prefs::GetInt("EnableVideoOnStart"), 1);
    EXPECT_EQ(Prefs::GetInt("EnableBannerOnSetting"), 1);
    FinishDownloads();
    ASSERT_NE(content->appIcon, nullptr);
    EXPECT_EQ(content->appIcon->width(), 4);
}

}  // namespace

namespace {

TEST_F(PromotionScreensTest, TheBridgeOpensCommunityPagesThroughTheServicesRoot) {
    harness->LoadScene(0);
    Frames(1);
    auto* root = TovrinMobileAds::ServiceController::instance();
    ASSERT_NE(root, nullptr);
    TovrinMobileAds::CommunityController* community = root->Communnity();
    ASSERT_NE(community, nullptr);
    community->urlFacebook = "https://facebook.example/tovrin";
    community->urlMoregames = "market://search?q=pub:Tovrin";
    Tovrin::Bridge::BridgeController::instance()->ShowFacebook();
    Tovrin::Bridge::BridgeController::instance()->Moregames();
    EXPECT_EQ(urls->opened,
              (std::vector<std::string>{"https://facebook.example/tovrin", "market://search?q=pub:Tovrin"}));
}

}  // namespace
