// A help that asks for a video says so when it does nothing: no video ready, or a video closed before
// its reward. Pressed through the real input path in the game scene, for every help that asks for one.
#include <functional>
#include <string>

#include "FlowFixture.h"
#include "TestAdvertClient.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/services/WebAdNetwork.h"
#include "play/GamePlay.h"
#include "scenes/GameScene.h"
#include "shop/Shop.h"
#include "ui/AdvertNotice.h"
#include "ui/FinishPanel.h"

namespace {

using Tovrin::Bridge::BridgeController;

class AdvertNoticeTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        RegisterGameScenes();
        Prefs::SetInt("currentLevel", 4);
        ASSERT_TRUE(harness->StartGame());
        // Stood in after the start: the services root is up, and the game now asks this client.
        client = Install<TestAdvertClient>(&BridgeController::SetAdvertClient);
        play = GamePlay::instance();
        notice = Find("AdvertNotice")->GetComponent<AdvertNotice>();
    }
    TestAdvertClient* client = nullptr;
    GamePlay* play = nullptr;
    AdvertNotice* notice = nullptr;
};

struct HelpCase {
    const char* name;
    std::function<void()> open;  // brings the help's button on screen
    std::function<GameObject*()> button;
    std::function<GameObject*()> mark;  // the help's video mark, greyed while no video is to be had
};

TEST_F(AdvertNoticeTest, EveryVideoHelpSaysWhyItDidNothing) {
    Shop* shop = Find("ShopPanel")->GetComponent<Shop>();
    FinishPanel* panel = play->finishPanel;
    const HelpCase helps[] = {
        {"extra tube", [] {}, [] { return Find("MoreTube"); }, [&] { return play->moreTubeAdsObj; }},
        {"rewind with none left", [&] { play->SetRewindRemain(0); }, [] { return Find("Rewind"); },
         [&] { return play->rewindAdsObj; }},
        {"free drops",
         [&] {
             shop->gameObject()->SetActive(true);
             Seconds(0.4f);
         },
         [&] { return shop->rewardBtn->gameObject(); },
         [&] { return shop->rewardBtn->gameObject()->FindChild("Icon"); }},
        {"x4 bonus",
         [&] {
             shop->gameObject()->SetActive(false);
             panel->Show(12, true);
             Seconds(1.0f);
         },
         [&] { return panel->x4Btn->gameObject(); },
         [&] { return panel->x4Btn->gameObject()->FindChild("X4Video"); }},
    };
    for (const HelpCase& help : helps) {
        SCOPED_TRACE(help.name);
        help.open();
        Seconds(3.0f);  // any earlier line has gone
        ASSERT_FALSE(notice->shown());
        ASSERT_NE(help.button(), nullptr);
        client->rewardedLoaded = false;
        Tap(help.button());
        EXPECT_TRUE(notice->shown());
        EXPECT_EQ(notice->line(), "No video right now. Try again later.");
        EXPECT_EQ(client->rewardedRequests, 1);
        EXPECT_TRUE(notice->markedUnavailable(help.mark())) << "the help reads as not available now";
        for (const HelpCase& other : helps)
            if (other.name != help.name) {
                EXPECT_FALSE(notice->markedUnavailable(other.mark())) << other.name;
            }

        Seconds(notice->unavailableSeconds + 0.1f);
        EXPECT_FALSE(notice->markedUnavailable(help.mark())) << "and available again later";
        EXPECT_FALSE(notice->shown()) << "the line goes by itself";
        client->rewardedLoaded = true;
        Tap(help.button());
        EXPECT_FALSE(notice->shown()) << "the video shows: nothing to say yet";
        client->Finish(false);  // closed before the end
        Frames(2);
        EXPECT_TRUE(notice->shown());
        EXPECT_EQ(notice->line(), "Watch to the end to get the reward.");
        client->rewardedRequests = 0;
    }
    // A video watched through pays, and says nothing.
    Seconds(3.0f);
    client->rewardedLoaded = true;
    Tap(panel->x4Btn->gameObject());
    client->Finish(true);
    Frames(2);
    EXPECT_EQ(panel->waterDropText->text, "48");
    EXPECT_FALSE(notice->shown());
}

// A help wears a video mark only where a video plays for it: the desktop's network plays one; the
// browser's asks the player instead, so no help there shows a mark (the free drops wear the drop).
class HelpMarksTest : public FlowTest {
protected:
    void Start(bool browser) {
        if (browser) {
            World::Get().frameEndHooks.pop_back();  // the test network's catch-up goes with it
            Services::SetAdNetwork(std::make_unique<WebAdNetwork>([](std::function<void(bool)>) {}));
            adNetwork = nullptr;
        }
        RegisterGameScenes();
        Prefs::SetInt("currentLevel", 4);
        ASSERT_TRUE(harness->StartGame());
        play = GamePlay::instance();
        ASSERT_NE(play, nullptr);
        play->SetRewindRemain(0);
        Frames(2);
    }
    static const Texture* IconOf(const char* button) {
        GameObject* icon = Find(button)->FindChild("Icon");
        return icon ? icon->GetComponent<Image>()->sprite.texture.get() : nullptr;
    }
    GamePlay* play = nullptr;
};

TEST_F(HelpMarksTest, TheHelpsWearVideoMarksWhereVideosPlay) {
    Start(false);
    for (const char* mark : {"MoreTubeVideo", "RewindVideo", "X4Video"})
        EXPECT_NE(Find(mark), nullptr) << mark;
    ASSERT_NE(play->moreTubeAdsObj, nullptr);
    EXPECT_TRUE(play->moreTubeAdsObj->activeSelf());
    ASSERT_NE(play->rewindAdsObj, nullptr);
    EXPECT_TRUE(play->rewindAdsObj->activeSelf())
        << "no free rewinds left: the video's mark covers the count";
    EXPECT_NE(IconOf("FreeDropsButton"), IconOf("RandomButton"));
}

TEST_F(HelpMarksTest, NoHelpWearsAVideoMarkWhereNoVideoPlays) {
    Start(true);
    for (const char* mark : {"MoreTubeVideo", "RewindVideo", "X4Video"})
        EXPECT_EQ(Find(mark), nullptr) << mark;
    EXPECT_EQ(play->moreTubeAdsObj, nullptr);
    EXPECT_EQ(play->rewindAdsObj, nullptr);
    EXPECT_EQ(play->rewindText->text, "0") << "the count shows instead";
    EXPECT_EQ(IconOf("FreeDropsButton"), IconOf("RandomButton")) << "the free drops wear the drop";
}

}  // namespace
