// The solver's help in the game scene as built for players: the hint button stands in the help row from
// the second level on (not on the tutorial), a press lifts the hinted giver and shows the marker over
// its receiver, and the price on the button follows.
#include <chrono>

#include "FlowFixture.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "play/SolverHelp.h"
#include "scenes/GameScene.h"
#include "tubes/Tube.h"

namespace {

class SolverHelpFlowTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        RegisterGameScenes();
    }
    void StartGame() {
        ASSERT_TRUE(harness->StartGame());
        play = GamePlay::instance();
        help = SolverHelp::instance();
        ASSERT_NE(help, nullptr);
    }
    // Waits (bounded, on the worker thread) until the solver has answered about the board as it stands.
    bool Answered() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            if (help->pendingQuestions() == 0 && help->currentAdvice()) return true;
            MainThread::WaitForWork(std::chrono::milliseconds(5));
        }
        return false;
    }
    void TapButton(Button* b) {
        Vec2 c[4];
        b->GetComponent<RectTransform>()->GetScreenCorners(c);
        harness->TapScreen((c[0] + c[2]) * 0.5f);
    }
    GamePlay* play = nullptr;
    SolverHelp* help = nullptr;
};

TEST_F(SolverHelpFlowTest, NoHintButtonOnTheTutorial) {
    StartGame();
    ASSERT_EQ(play->level, 0);
    Frames(2);
    EXPECT_FALSE(help->hintBtn->gameObject()->activeSelf());
}

TEST_F(SolverHelpFlowTest, TheHintButtonLiftsTheGiverAndMarksTheReceiver) {
    Prefs::SetInt("currentLevel", 11);
    Prefs::SetInt("waterDrop", 100);
    StartGame();
    ASSERT_EQ(play->level, 11);
    ASSERT_TRUE(Answered());
    Button* hint = GameObject::Find("Hint")->GetComponent<Button>();
    ASSERT_TRUE(hint->gameObject()->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("HintPriceText")->GetComponent<Text>()->text, "FREE");

    TapButton(hint);
    ASSERT_TRUE(help->hintShown());
    const auto pour = *help->currentAdvice()->firstPour;
    EXPECT_EQ(play->giver, play->tubes[pour.from]);
    EXPECT_EQ(help->hintReceiver(), play->tubes[pour.to]);
    GameObject* marker = GameObject::Find("HintMarker");
    ASSERT_NE(marker, nullptr);
    const Vec2 over = play->tubes[pour.to]->idlePos;
    EXPECT_NEAR(marker->transform().position().x, over.x, 1e-3f);
    EXPECT_GT(marker->transform().position().y, over.y);
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 100) << "the first hint of a level is free";
    EXPECT_EQ(GameObject::Find("HintPriceText")->GetComponent<Text>()->text, "25");
}

}  // namespace
