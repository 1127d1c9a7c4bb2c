// The promotion on screen: which panels the start video, the end-of-level video, the banner and the
// icon leave shown or hidden, the promotion click (its event, its levels, refused addresses), and the
// video panel closing itself when its video cannot play.
#include <fstream>

#include "PromotionFixture.h"
#include "audio/SoundManager.h"
#include "engine/AudioSource.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/VideoPlayer.h"
#include "engine/VideoStream.h"
#include "services/promotion/CrossPromotionManager.h"
#include "services/promotion/VideoCache.h"

namespace {

namespace fs = std::filesystem;
using Tovrin::Bridge::BridgeController;
using Tovrin::CrossPromotion::VideoCache;

// Builds the objects a promotion needs and keeps plain pointers to them. The pointers are null
// until Make has run, and they refer to objects of the current world, so after a new SetUp they
// must be set again by another Make.
class PromotionPresentation : public PromotionTest {
protected:
    // The start scene's persistent services, then a game scene's manager with its two panels, the
    // banner and an icon (inside its holder). `startPanelShown` builds the start panel already shown.
    void Make(bool startPanelShown = false) {
        // The services are built in a step of their own, ahead of the scene, because the manager
        // works with the content that the controller holds.
        harness->Build([&] {
            GameObject::Create("Bridge")->AddComponent<BridgeController>();
            content = GameObject::Create("CrossPromotion")->AddComponent<Controller>();
        });
        harness->Build([&] {
            startPanel = GameObject::Create("StartVideoPanel");
            auto* startPlayer = GameObject::Create("Player", startPanel)->AddComponent<VideoPlayer>();
            endPanel = GameObject::Create("EndVideoPanel");
            auto* endPlayer = GameObject::Create("Player", endPanel)->AddComponent<VideoPlayer>();
            banner = GameObject::Create("Banner")->AddComponent<Image>();
            iconHolder = GameObject::Create("IconHolder");
            icon = GameObject::Create("Icon", iconHolder)->AddComponent<Image>();
            manager = GameObject::Create("CrossPromotionManager")->AddComponent<CrossPromotionManager>();
            manager->videoPlayer = startPlayer;
            manager->videoPlayerEndGame = endPlayer;
            manager->sprBannerSetting = banner;
            // The panels and the banner get their starting state within the same build step,
            // before the first frame runs, so the manager's start already finds them shown or
            // hidden as the test wants.
            startPanel->SetActive(startPanelShown);
            endPanel->SetActive(false);
            banner->gameObject()->SetActive(false);
        });
    }
    // Applies a configuration with the master switch and every place switch as given.
    void Configure(int enable, int places, const std::string& video = "", const std::string& store = "") {
        // One value goes to all six place switches and one address to both videos. A test that
        // needs them to differ calls SetUrl itself.
        content->SetUrl("", "", video, video, store, "", places, places, places, places, places, places,
                        enable);
    }
    // Starts the manager as the scene's first frame does.
    void StartScene() { Frames(1); }

    Controller* content = nullptr;
    CrossPromotionManager* manager = nullptr;
    GameObject* startPanel = nullptr;
    GameObject* endPanel = nullptr;
    GameObject* iconHolder = nullptr;
    Image* banner = nullptr;
    Image* icon = nullptr;
};

TEST_F(PromotionPresentation, TheStartVideoFollowsTheLevelTheSwitchesAndTheAddress) {
    const std::string video = Fixture("promo.mp4").string();
    // Each row gives the level, the master switch, the place switches, the address, and the panel
    // before and after. The level is checked first: at level 0 a panel that is shown stays shown,
    // while at level 2 with the promotion off it gets hidden.
    struct Case {
        int level, enable, places;
        std::string video;
        bool panelShownBefore, panelShownAfter;
        const char* line;  // logged, or empty
    } cases[] = {
        {0, 1, 1, video, true, true, ""},  // below level 2: left alone, shown or not
        {1, 1, 1, video, false, false, ""},     {2, 0, 1, video, true, false, ""},  // promotion off: hidden
        {5, 1, 1, "", true, false, "No Video"},                                     // no address: hidden
        {5, 1, 0, video, false, false, ""},  // the start switch off: nothing
        {5, 1, 1, video, false, true, "Video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " enable " + std::to_string(c.enable));
        // The framework has already called SetUp once before the body, and each round ends with
        // its own TearDown. Preferences, log and objects of one case therefore cannot leak into
        // the next.
        SetUp();  // a fresh world for every case
        Prefs::SetInt("currentLevel", c.level);
        harness->ClearLog();
        Make();
        Configure(c.enable, c.places, c.video);
        // Set after the configuration, so the state before the call is exactly the one in the
        // table.
        startPanel->SetActive(c.panelShownBefore);
        // Start runs the start video only when its panel is not already shown: call it as a
        // panel-hidden start would.
        manager->ShowVideo111();
        EXPECT_EQ(startPanel->activeSelf(), c.panelShownAfter);
        if (*c.line) {
            EXPECT_TRUE(Logged(c.line));
        }
        // The level 0 row ends with its panel shown although no video was started, so playing is
        // expected from level 2 on.
        if (c.panelShownAfter && c.level >= 2) {
            EXPECT_TRUE(manager->videoPlayer->isPlaying());
        }
        TearDown();
    }
    // The framework runs TearDown once more after the body, and the loop has already taken its
    // last world down, so a fresh one is put up for it.
    SetUp();
}

TEST_F(PromotionPresentation, TheSceneStartPlaysTheStartVideoFromTheCacheWhenItIsThere) {
    Prefs::SetInt("currentLevel", 4);
    fs::create_directories(dataDir / "VideoCache");
    // A real, playable video is planted under the name the cache gives this address, so the test
    // needs no network.
    fs::copy_file(Fixture("promo.mp4"),
                  fs::path(VideoCache::PathFor("https://cdn.example/videos/promo.mp4")));
    harness->Build([&] {
        GameObject::Create("Bridge")->AddComponent<BridgeController>();
        content = GameObject::Create("CrossPromotion")->AddComponent<Controller>();
    });
    Configure(1, 1, "https://cdn.example/videos/promo.mp4");
    // Make builds a second controller, which gives way to the configured first one. The member
    // content points to that second one from here on, so the test does not touch it again.
    Make();  // the game scene after the configuration arrived
    StartScene();
    EXPECT_TRUE(startPanel->activeSelf());
    EXPECT_EQ(manager->videoPlayer->url,
              (fs::path(VideoCache::PathFor("https://cdn.example/videos/promo.mp4"))).string());
    EXPECT_EQ(downloads->started(), 0u) << "cached: nothing to download";
    // The decoder works on its own time, so the test waits for a picture first; the frame after
    // that is the one that puts it on screen.
    ASSERT_TRUE(manager->videoPlayer->stream()->WaitForFrames(1, std::chrono::seconds(20)));
    Frames(1);
    EXPECT_GE(manager->videoPlayer->framesShown(), 1);
    manager->_PressedCloseVideoMain();
    EXPECT_FALSE(startPanel->activeSelf());
    EXPECT_FALSE(manager->videoPlayer->isPlaying()) << "a closed panel stops decoding";
}

TEST_F(PromotionPresentation, AVideoThatCannotPlayHidesItsPanel) {
    Prefs::SetInt("currentLevel", 3);
    fs::create_directories(dataDir / "VideoCache");
    std::ofstream(VideoCache::PathFor("https://cdn.example/broken.mp4")) << "not a video at all";
    Make();
    // Only the end-of-level video is switched on.
    content->SetUrl("", "", "", "https://cdn.example/broken.mp4", "", "", 0, 1, 0, 0, 0, 0, 1);
    manager->_ShowVideoEndGame();
    EXPECT_TRUE(endPanel->activeSelf());
    VideoStream* stream = manager->videoPlayerEndGame->stream();
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->WaitForFrames(1, std::chrono::seconds(20)));  // returns once the decoder gave up
    EXPECT_TRUE(endPanel->activeSelf()) << "the game never waits for the decoder";
    // The failure is noticed when the player is next updated, so the panel closes in this frame
    // and not at the moment the decoder stops.
    Frames(1);
    EXPECT_FALSE(endPanel->activeSelf());
    // Exactly one line: the failure must not be reported again once the panel is hidden.
    EXPECT_EQ(CountLogged("Video could not be played"), 1);
}

TEST_F(PromotionPresentation, TheEndVideoAndBannerRespectTheirSwitchesAndWhatIsAlreadyShown) {
    Make();
    // Promotion off: nothing shows.
    Configure(0, 1, "https://cdn.example/end.mp4");
    manager->_ShowVideoEndGame();
    EXPECT_FALSE(endPanel->activeSelf());
    EXPECT_FALSE(Logged("Video"));
    manager->_ShowBannerInSettings();
    EXPECT_FALSE(banner->gameObject()->activeSelf());

    // On, but no banner picture yet.
    Configure(1, 1);
    // Two lines are expected: the first says that the switches allow the banner, the second that
    // there is no picture for it. The banner stays hidden because of the second.
    manager->_ShowBannerInSettings();
    EXPECT_TRUE(Logged("Show Banner Cross"));
    EXPECT_TRUE(Logged("No Banner Cross"));
    EXPECT_FALSE(banner->gameObject()->activeSelf());
    manager->_ShowVideoEndGame();
    EXPECT_TRUE(Logged("No Video"));
    EXPECT_FALSE(endPanel->activeSelf());

    // An end video already on screen is left as it is.
    endPanel->SetActive(true);
    // The call before has logged "No Video", so the log is emptied for the check below to speak
    // about this call alone.
    harness->ClearLog();
    manager->_ShowVideoEndGame();
    EXPECT_TRUE(endPanel->activeSelf());
    EXPECT_FALSE(Logged("Video"));

    // With a picture: shown, whole.
    content->appBanner = Texture::FromPixels(6, 3, std::vector<uint8_t>(6 * 3 * 4, 200));
    manager->_ShowBannerInSettings();
    EXPECT_TRUE(banner->gameObject()->activeSelf());
    EXPECT_EQ(banner->sprite.texture, content->appBanner);
    // Already visible: nothing happens, even with the switch now off.
    harness->ClearLog();
    // The switch is off now, yet the visible banner stays: the call looks at whether the banner is
    // shown before anything else and does not hide it.
    Configure(1, 0);
    manager->_ShowBannerInSettings();
    EXPECT_FALSE(Logged("Show Banner Cross"));
    EXPECT_TRUE(banner->gameObject()->activeSelf());
}

TEST_F(PromotionPresentation, AnIconShowsOnlyOnceItsPictureArrived) {
    Make();
    // Shown beforehand so that the check after ShowIcon proves an actual hiding and not just a
    // holder that was hidden all along.
    iconHolder->SetActive(true);
    manager->ShowIcon(icon);
    EXPECT_TRUE(Logged("Show Icon"));
    EXPECT_TRUE(Logged("No Icon"));
    EXPECT_FALSE(iconHolder->activeSelf()) << "the icon's holder hides";
    content->appIcon = Texture::FromPixels(2, 2, std::vector<uint8_t>(16, 255));
    // The same call shows the holder again after an earlier one has hidden it, so asking once more
    // after the picture has arrived is enough.
    manager->ShowIcon(icon);
    EXPECT_TRUE(iconHolder->activeSelf());
    EXPECT_EQ(icon->sprite.texture, content->appIcon);
}

TEST_F(PromotionPresentation, TheClickOpensTheStorePageAndCountsOnlyAtTheChosenLevels) {
    Make();
    const std::string store = "market://details?id=com.tovrin.other";
    Configure(1, 1, "", store);
    struct Case {
        int level;
        bool counted;
    } cases[] = {{0, true}, {10, true}, {11, false}, {14, false}, {15, true}, {20, true}, {21, false}};
    size_t opened = 0;
    for (const Case& c : cases) {
        Prefs::SetInt("currentLevel", c.level);
        // The events pile up over the rounds, so each click is judged by the difference: 1 at a
        // counted level, 0 otherwise.
        const size_t events = analytics->events().size();
        manager->clickCrossPromotionGame();
        EXPECT_EQ(analytics->events().size() - events, c.counted ? 1u : 0u) << c.level;
        EXPECT_EQ(urls->opened.size(), ++opened) << "the page opens at every level: " << c.level;
        EXPECT_EQ(urls->opened.back(), store);
    }
    // The last click, at level 21, sent nothing, so these are the events of level 20. Analytics
    // and attribution both receive the same name.
    EXPECT_EQ(analytics->events().back(), "cross_promotion");
    EXPECT_EQ(attribution->events().back(), "cross_promotion");
}

TEST_F(PromotionPresentation, AClickWithAnEmptyOrUnsafeStoreAddressOpensNothingAndSendsNothing) {
    Make();
    // Level 0 is one at which a click counts, so the missing events below are due to the address
    // and not to the level.
    Prefs::SetInt("currentLevel", 0);
    // Besides the empty address there are schemes that must not be opened, one of them in mixed
    // case, and an https address with a space in its host, so a check of the scheme alone would
    // not be enough.
    for (const char* address : {"", "javascript:alert(1)", "file:///etc/passwd", "JavaScript://x",
                                "data:text/html,x", "intent://x#Intent;end", "https://bad host/"}) {
        Configure(1, 1, "", address);
        manager->clickCrossPromotionGame();
        // The list is never cleared between the rounds, so one opened address would make all later
        // rounds fail as well; the first failure names the culprit.
        EXPECT_TRUE(urls->opened.empty()) << address;
    }
    EXPECT_TRUE(analytics->events().empty());
    EXPECT_TRUE(attribution->events().empty());
}

TEST_F(PromotionPresentation, ASecondManagerInTheSameSceneRemovesItself) {
    Make();
    CrossPromotionManager* second = nullptr;
    harness->Build([&] { second = GameObject::Create("Again")->AddComponent<CrossPromotionManager>(); });
    Frames(1);
    EXPECT_EQ(CrossPromotionManager::instance(), manager);
    // The whole object is gone, not just its manager component, and the first manager remains the
    // instance.
    EXPECT_EQ(GameObject::Find("Again"), nullptr);
    (void)second;
}

}  // namespace

namespace {

TEST_F(PromotionPresentation, TheVideoIsSilentWhileTheEffectsAreSwitchedOff) {
    Prefs::SetInt("currentLevel", 5);
    Make();
    harness->Build([&] {
        auto* obj = GameObject::Create("SoundManager");
        auto* sound = obj->AddComponent<SoundManager>();
        sound->originAS = GameObject::Create("AudioSource", obj)->AddComponent<AudioSource>();
        // The sound source hangs below the player and is assigned before the video is shown,
        // because showing the video is what sets its volume.
        manager->videoPlayer->audioSource =
            GameObject::Create("VideoSound", manager->videoPlayer->gameObject())->AddComponent<AudioSource>();
    });
    Configure(1, 1, Fixture("promo.mp4").string());
    // Off between two times on: the volume is worked out anew at each ShowVideo, so it must drop
    // to 0 and then return to kVideoVolume, not stay silent.
    for (int effects : {0, SoundManager::kOff, 0}) {
        Prefs::SetInt("sfx", effects);
        manager->ShowVideo();
        EXPECT_FLOAT_EQ(manager->videoPlayer->audioSource->volume,
                        effects == 0 ? CrossPromotionManager::kVideoVolume : 0.0f);
    }
}

}  // namespace
