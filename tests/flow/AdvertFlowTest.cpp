// The helps as a player meets them on the desktop: the start scene's services load test adverts, the
// extra tube and the rewind refill show a test rewarded video, and only a video watched to its end pays.
#include "FlowFixture.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/services/TestAdOverlay.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "scenes/GameScene.h"
#include "services/ads/AdmobController.h"
#include "services/config/ServiceController.h"

namespace {

class AdvertFlowTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        RegisterGameScenes();
        network = adNetwork;
        Prefs::SetInt("currentLevel", 1);  // the extra tube is offered from the second level
        harness->LoadScene(0);
        ASSERT_TRUE(harness->StepUntil(
            [] {
                auto* root = TovrinMobileAds::ServiceController::instance();
                return GamePlay::instance() && !GamePlay::instance()->tubes.empty() &&
                       DataManager::instance() && !DataManager::instance()->loading() && root &&
                       root->Admob() && root->Admob()->IsRewardVideoAvailable();
            },
            10.0f));
        play = GamePlay::instance();
    }
    void Tap(GameObject* obj) {
        Vec2 c[4];
        RectTransform::Of(obj)->GetScreenCorners(c);
        harness->TapScreen((c[0] + c[2]) * 0.5f);
    }
    // Watches the video for `seconds`, then closes it with its button.
    void Watch(float seconds) {
        ASSERT_TRUE(network->showing());
        Seconds(seconds);
        ASSERT_TRUE(network->closeVisible());
        Tap(network->overlay()->closeButton());
        network->WaitIdle();
        Frames(3);
        network->WaitIdle();
        Frames(1);
    }
    TestAdNetwork* network = nullptr;
    GamePlay* play = nullptr;
};

TEST_F(AdvertFlowTest, TheExtraTubeComesWithAVideoWatchedToTheEnd) {
    ASSERT_NE(network, nullptr);
    const size_t tubes = play->tubes.size();
    Tap(play->moreTubeBtn->gameObject());
    EXPECT_TRUE(Logged("=====Rewarded Show success!====="));
    EXPECT_TRUE(Logged("Admob Show Rewarded Video"));
    Watch(5.2f);
    EXPECT_EQ(play->tubes.size(), tubes + 1);
    EXPECT_EQ(analytics->events().back(), "more_tube");
    EXPECT_FALSE(network->showing());
}

TEST_F(AdvertFlowTest, AVideoClosedEarlyPaysNothingAndTheNextOneCanStillPay) {
    const size_t tubes = play->tubes.size();
    Tap(play->moreTubeBtn->gameObject());
    Watch(2.0f);
    EXPECT_EQ(play->tubes.size(), tubes);
    ASSERT_TRUE(harness->StepUntil(
        [] { return TovrinMobileAds::ServiceController::instance()->Admob()->IsRewardVideoAvailable(); },
        3.0f))
        << [&] {
               std::string all;
               for (const auto& l : harness->LogLines()) all += l + "\n";
               return all;
           }();
    Tap(play->moreTubeBtn->gameObject());
    Watch(5.2f);
    EXPECT_EQ(play->tubes.size(), tubes + 1);
}

TEST_F(AdvertFlowTest, TheRewindsAreRefilledByAVideo) {
    play->SetRewindRemain(0);
    Tap(GameObject::Find("Rewind"));
    Watch(5.2f);
    EXPECT_EQ(play->rewindRemain(), 5);
    EXPECT_EQ(analytics->events().back(), "more_rewind");
}

TEST_F(AdvertFlowTest, TheBannerShowsAtTheBottomOnceLoaded) {
    // Loaded with the video; on screen once the bridge has been asked to show it.
    ASSERT_TRUE(harness->StepUntil([&] { return network->bannerShowing(); }, 0.1f));
    EXPECT_TRUE(Logged("=====Banner Show success!====="));
}

}  // namespace
