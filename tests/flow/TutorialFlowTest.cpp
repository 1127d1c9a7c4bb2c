// The first level as a new player meets it, by taps through the real input path: the hand points at
// the tube to lift and then at the tube to pour into at every step until the win, a refused tap brings
// the hand over to the right tube, the hint line goes when the hand does, and the hand holds still
// while the game is left alone.
#include <algorithm>

#include "FlowFixture.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "scenes/Design.h"
#include "scenes/GameScene.h"
#include "tubes/Tube.h"
#include "ui/FinishPanel.h"

namespace {

class TutorialFlowTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        RegisterGameScenes();
        ASSERT_TRUE(harness->StartGame());
        play = GamePlay::instance();
        ASSERT_EQ(play->level, 0);
        ASSERT_EQ(play->tubes.size(), 3u);
        hand = play->hand;
        hint = play->tutorialText;
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(hint, nullptr);
    }
    void TapTube(int i) { harness->TapWorld(play->tubes[i]->transform().TransformPoint({0, -2})); }
    Vec2 HandAt() const { return hand->transform().position().xy(); }
    Vec2 Under(int i) const { return play->tubes[i]->idlePos - Vec2{0, 5}; }
    bool HintShown() const { return hint->gameObject()->activeInHierarchy(); }
    // Steps a little and answers whether the hand grew at some frame (the answer to a refused tap).
    bool HandPulses() {
        bool grew = false;
        for (int f = 0; f < 20; ++f) {
            harness->Frames(1);
            grew = grew || hand->transform().localScale().x > 1.05f;
        }
        return grew;
    }
    // Steps until the hand rests under tube i.
    bool HandSettlesUnder(int i) {
        return harness->StepUntil([&] { return Vec2::Distance(HandAt(), Under(i)) < 1e-2f; }, 1.0f);
    }
    GamePlay* play = nullptr;
    GameObject* hand = nullptr;
    Text* hint = nullptr;
};

TEST_F(TutorialFlowTest, TheHandGuidesEveryStepUntilTheWin) {
    // Level 0: tube 0 red over three blues, tube 1 three reds, tube 2 one blue.
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_EQ(HandAt(), Under(0));
    EXPECT_FALSE(HintShown());

    // The small blue tube cannot start: the hand comes over from it to tube 0.
    TapTube(2);
    EXPECT_EQ(play->giver, nullptr);
    EXPECT_LT(Vec2::Distance(HandAt(), Under(2)), 0.5f) << "the hand starts from the tapped tube";
    EXPECT_TRUE(HandPulses());
    EXPECT_TRUE(HandSettlesUnder(0));

    TapTube(0);
    EXPECT_EQ(play->giver, play->tubes[0]);
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(hint->text, "Click to Pour Water");
    EXPECT_TRUE(HandSettlesUnder(1));

    // Red cannot go onto the blue: the tube stays lifted and the hand points at tube 1 again.
    TapTube(2);
    EXPECT_EQ(play->giver, play->tubes[0]);
    EXPECT_TRUE(HandPulses());
    EXPECT_TRUE(HandSettlesUnder(1));
    // Tapping beside the tubes is answered the same way.
    harness->TapWorld({3.5f, -5.0f});
    EXPECT_EQ(play->giver, play->tubes[0]);
    EXPECT_TRUE(HandPulses());

    TapTube(1);
    EXPECT_TRUE(play->tubes[0]->busy());
    // The second step at once, while the first pour runs: lift the small blue tube...
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_FALSE(HintShown()) << "nothing is lifted: the line waits for the next lift";
    EXPECT_TRUE(HandSettlesUnder(2));
    TapTube(1);  // being filled: the tap hurries the pour along
    EXPECT_FLOAT_EQ(Time::timeScale, 2.5f);
    TapTube(2);
    EXPECT_EQ(play->giver, play->tubes[2]);
    EXPECT_TRUE(HintShown());
    // ...and pour it into tube 0 once that is back.
    EXPECT_TRUE(HandSettlesUnder(0));
    ASSERT_TRUE(harness->StepUntil([&] { return !play->tubes[0]->busy(); }, 4.0f));
    harness->Seconds(0.6f);
    TapTube(1);  // the finished red tube is not where the blue goes
    EXPECT_EQ(play->giver, play->tubes[2]);
    EXPECT_TRUE(HandPulses());
    EXPECT_TRUE(HandSettlesUnder(0));
    TapTube(0);
    EXPECT_TRUE(play->tubes[2]->busy());
    EXPECT_FALSE(hand->activeSelf()) << "the winning pour needs no more guidance";
    EXPECT_FALSE(HintShown());

    FinishPanel* panel = play->finishPanel;
    ASSERT_TRUE(harness->StepUntil(
        [&] {
            EXPECT_FALSE(HintShown() || hand->activeSelf()) << "nothing of the tutorial on the panel";
            return panel->gameObject()->activeSelf();
        },
        6.0f));
    EXPECT_EQ(DataManager::instance()->currentLevel(), 1);
}

TEST_F(TutorialFlowTest, TheOtherShortestSecondPourIsLetThroughAndGuided) {
    TapTube(0);
    TapTube(1);
    ASSERT_TRUE(harness->StepUntil([&] { return !play->tubes[0]->busy(); }, 4.0f));
    harness->Seconds(0.6f);
    // The hand suggests the small blue tube, but pouring tube 0's blues into it wins as fast.
    TapTube(0);
    EXPECT_EQ(play->giver, play->tubes[0]);
    EXPECT_TRUE(HandSettlesUnder(2));
    EXPECT_TRUE(HintShown());
    TapTube(2);
    EXPECT_TRUE(play->tubes[0]->busy());
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_FALSE(HintShown());
    ASSERT_TRUE(harness->StepUntil([&] { return play->won; }, 4.0f));
}

// The hand bobs while the player may still be looking for what to do. Left alone, it ends its bob and
// holds still, pointing, so a board at rest draws nothing; the next touch sets it going again.
TEST_F(TutorialFlowTest, TheHandHoldsStillWhenLeftAloneAndBobsAgainAtATouch) {
    GameObject* picture = hand->FindChild("HandPicture");
    ASSERT_NE(picture, nullptr);
    auto height = [&] { return picture->transform().localPosition().y; };
    auto bobs = [&] {  // over half a second
        float lo = height(), hi = lo;
        for (int f = 0; f < 30; ++f) {
            harness->Frames(1);
            lo = std::min(lo, height()), hi = std::max(hi, height());
        }
        return hi - lo > 0.01f;
    };
    EXPECT_TRUE(bobs());
    harness->Seconds(Design::kHandRestAfterSeconds + Design::kBobSeconds);
    EXPECT_FALSE(bobs()) << "left alone";
    EXPECT_NEAR(height(), 0.0f, 1e-4f) << "held at the top of its bob, pointing at the tube";
    harness->TapWorld({3.5f, -5.0f});  // beside the tubes
    EXPECT_TRUE(bobs()) << "after a touch";
}

}  // namespace
