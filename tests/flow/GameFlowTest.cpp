// The two scenes as the player meets them: the start scene hands over to the game scene after at
// least a second, the first level starts, and the tutorial level is won by taps through the real
// input path, paid, and left through the panel's next button for the second level.
#include "FlowFixture.h"
#include "audio/SoundManager.h"
#include "currency/WaterDropCollect.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "harness/CommitWatch.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "puzzle/LevelSolver.h"
#include "scenes/GameScene.h"
#include "tubes/Tube.h"
#include "ui/FinishPanel.h"
#include "ui/StarRow.h"

namespace {

class GameFlowTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        RegisterGameScenes();
    }
    // Starts the game as the app does and waits for the first playable frame.
    void StartGame(bool load = true) {
        if (load) harness->LoadScene(0);
        ASSERT_TRUE(harness->StepUntil(
            [] {
                GamePlay* play = GamePlay::instance();
                return play && !play->tubes.empty() && DataManager::instance() &&
                       !DataManager::instance()->loading();
            },
            10.0f))
            << Dump();
        play = GamePlay::instance();
        data = DataManager::instance();
    }
    std::string Dump() const {
        std::string all;
        for (const auto& l : harness->LogLines()) all += l + "\n";
        return all;
    }
    void TapTube(int i) {
        Tube* t = play->tubes[i];
        harness->TapWorld(t->idlePos + Vec2{0, -2.0f});
    }
    void TapButton(Button* b) {
        Vec2 c[4];
        b->GetComponent<RectTransform>()->GetScreenCorners(c);
        harness->TapScreen((c[0] + c[2]) * 0.5f);
    }
    bool Idle() const {
        for (Tube* t : play->tubes)
            if (t->busy()) return false;
        return play->plusOrder == 0;
    }
    GamePlay* play = nullptr;
    DataManager* data = nullptr;
};

TEST_F(GameFlowTest, StartSceneHandsOverAndTheFirstLevelStarts) {
    harness->LoadScene(0);
    ASSERT_NE(GameObject::Find("Services"), nullptr);
    Seconds(0.9f);
    EXPECT_EQ(SceneManager::activeScene(), 0);
    EXPECT_EQ(GamePlay::instance(), nullptr);
    StartGame(false);
    EXPECT_EQ(SceneManager::activeScene(), 1);
    EXPECT_EQ(data->levelDatas().size(), 2021u);
    EXPECT_EQ(play->levelText->text, "LEVEL 1");
    EXPECT_EQ(play->tubes.size(), 3u);
    // The bridge came along from the start scene; the loading bar is gone.
    EXPECT_NE(Tovrin::Bridge::BridgeController::instance(), nullptr);
    EXPECT_EQ(GameObject::Find("LoadingCanvas"), nullptr);  // inactive objects are not found
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 9.6f);
    ASSERT_NE(SoundManager::instance()->musicSource(), nullptr);
    EXPECT_TRUE(SoundManager::instance()->musicSource()->isPlaying());
    EXPECT_FLOAT_EQ(SoundManager::instance()->musicSource()->volume, 0.25f);
}

TEST_F(GameFlowTest, TheTutorialIsWonPaidAndLeftForLevelTwo) {
    StartGame();
    ASSERT_EQ(play->level, 0);
    // Tube 0 holds red over three blues; red goes onto the reds, the blues onto the blue.
    TapTube(0);
    TapTube(1);
    ASSERT_TRUE(harness->StepUntil([&] { return Idle(); }, 6.0f));
    EXPECT_TRUE(play->tubes[1]->totalFinish());
    Seconds(1.0f);  // back in its place
    TapTube(0);
    EXPECT_EQ(play->giver, play->tubes[0]);
    TapTube(2);
    ASSERT_TRUE(harness->StepUntil([&] { return play->won; }, 6.0f));

    FinishPanel* panel = play->finishPanel;
    ASSERT_TRUE(harness->StepUntil([&] { return panel->gameObject()->activeSelf(); }, 4.0f));
    EXPECT_EQ(panel->waterDropText->text, "8");
    EXPECT_EQ(panel->levelText->text, "LEVEL 1") << "the card names the level just completed";
    EXPECT_EQ(data->waterDrop(), 8);
    EXPECT_EQ(data->currentLevel(), 1);
    EXPECT_TRUE(harness->Logged("level cu 0"));
    EXPECT_TRUE(harness->Logged("level moi 1"));
    EXPECT_EQ(GameObject::Find("BalanceText")->GetComponent<Text>()->text, "8");
    EXPECT_FALSE(panel->x4Btn->gameObject()->activeSelf());  // no bonus on the first levels
    // Two pours, the fewest possible: three stars, stored with the win and shown on the card.
    EXPECT_EQ(Prefs::GetInt("stars0"), 3);
    EXPECT_EQ(Prefs::GetInt("winsCounted"), 1);
    EXPECT_EQ(Prefs::GetInt("winsAtFewest"), 1);
    auto* stars = GameObject::Find("Stars")->GetComponent<StarRow>();
    ASSERT_NE(stars, nullptr);
    EXPECT_TRUE(stars->gameObject()->activeInHierarchy());
    EXPECT_EQ(stars->shown(), 3);

    ASSERT_TRUE(harness->StepUntil([&] { return panel->nextBtn->gameObject()->activeInHierarchy(); }, 1.0f));
    Seconds(0.3f);  // grown in
    TapButton(panel->nextBtn);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ(play->level, 1);
    EXPECT_EQ(play->levelText->text, "LEVEL 2");
    EXPECT_EQ(WaterDropCollect::instance()->collectAmount(), 0);
    EXPECT_EQ(WaterDropCollect::instance()->text->text, "");
}

TEST_F(GameFlowTest, HelpAndReplayButtonsAnswerWithTheClick) {
    StartGame();
    const auto click = SoundManager::instance()->btnClickClip;
    ASSERT_NE(click, nullptr);
    auto clicking = [&] {
        std::vector<AudioSource*> sources;
        for (GameObject* root : World::Get().roots()) root->GetComponentsInChildren<AudioSource>(sources);
        for (AudioSource* s : sources)
            if (s->clip == click && s->isPlaying()) return true;
        return false;
    };
    for (const char* name : {"Rewind", "MoreTube", "Replay"}) {
        Seconds(0.5f);  // the previous click has ended
        ASSERT_FALSE(clicking()) << name;
        GameObject* obj = GameObject::Find(name);
        ASSERT_NE(obj, nullptr) << name;
        TapButton(obj->GetComponent<Button>());
        EXPECT_TRUE(clicking()) << name;
    }
}

}  // namespace

namespace {

// A level won by the solver's pours, tapped through the real input path.
class WonLevelTest : public GameFlowTest {
protected:
    void WinByTaps() {
        LevelSolver solver;
        LevelSolver::Board board;
        for (Tube* t : play->tubes) board.push_back(t->Slots());
        const LevelSolver::Result result = solver.Solve(board);
        ASSERT_FALSE(result.moves.empty());
        for (const LevelSolver::Move& m : result.moves) {
            ASSERT_TRUE(harness->StepUntil([&] { return Idle(); }, 6.0f));
            Seconds(0.6f);  // every tube back in its place
            TapTube(m.from);
            TapTube(m.to);
        }
        ASSERT_TRUE(harness->StepUntil([&] { return play->won; }, 6.0f)) << "level " << play->level;
    }
};

// Every frame of a level-complete panel with the bonus: the card is never without something to press
// once its buttons are due, it closes up when the bonus button goes, and the board's drop counter says
// what the panel says.
TEST_F(WonLevelTest, ThePanelClosesUpAfterTheBonusAndTheCountersAgree) {
    Prefs::SetInt("currentLevel", 4);
    StartGame();
    WinByTaps();
    FinishPanel* panel = play->finishPanel;
    ASSERT_TRUE(harness->StepUntil([&] { return panel->gameObject()->activeSelf(); }, 4.0f));
    const int drops = WaterDropCollect::instance()->collectAmount();
    ASSERT_GT(drops, 0);
    Text* counter = WaterDropCollect::instance()->text;
    EXPECT_EQ(panel->waterDropText->text, counter->text);
    auto shownAtSize = [](Button* b) {
        return b->gameObject()->activeInHierarchy() && b->GetComponent<RectTransform>()->size().x > 20;
    };
    // Until the bonus is pressed: from the moment the bonus button is due, something can be pressed.
    for (float t = 0; t < 3.2f; t += 1.0f / 60) {
        Frames(1);
        if (t > 0.8f) {
            EXPECT_TRUE(shownAtSize(panel->x4Btn) || shownAtSize(panel->nextBtn)) << t << " s in";
        }
    }
    ASSERT_TRUE(shownAtSize(panel->x4Btn));
    TapButton(panel->x4Btn);
    ASSERT_TRUE(harness->StepUntil([&] { return adNetwork->showing(); }, 2.0f));
    Seconds(5.5f);  // watched to the end
    ASSERT_TRUE(adNetwork->PressClose());
    ASSERT_TRUE(harness->StepUntil([&] { return !shownAtSize(panel->x4Btn); }, 2.0f));
    EXPECT_EQ(panel->waterDropText->text, std::to_string(4 * drops));
    EXPECT_EQ(counter->text, panel->waterDropText->text) << "the board's counter agrees";
    EXPECT_TRUE(shownAtSize(panel->nextBtn));
    Seconds(0.4f);  // closed up
    EXPECT_EQ(panel->card->sizeDelta, panel->cardSizeAlone);
    EXPECT_EQ(panel->nextBtn->GetComponent<RectTransform>()->anchoredPosition, panel->nextPosAlone);
}

// A video that plays through at once pays the bonus before the next button was due: it comes in at once
// in the bonus button's place, so the card never stands without a button.
TEST_F(WonLevelTest, AQuickBonusBringsTheNextButtonAtOnce) {
    Prefs::SetInt("currentLevel", 4);
    StartGame();
    WinByTaps();
    FinishPanel* panel = play->finishPanel;
    ASSERT_TRUE(harness->StepUntil([&] { return panel->x4Btn->gameObject()->activeInHierarchy(); }, 4.0f));
    Seconds(0.3f);
    adNetwork->SetSettings(TestAdNetwork::Settings::Instant());
    TapButton(panel->x4Btn);
    ASSERT_TRUE(harness->StepUntil([&] { return !panel->x4Btn->gameObject()->activeInHierarchy(); }, 2.0f));
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        const bool next = panel->nextBtn->gameObject()->activeInHierarchy();
        EXPECT_TRUE(next || frame < 2)
            << "frame " << frame << " after the bonus: a card with nothing to press";
    }
    EXPECT_EQ(panel->nextBtn->GetComponent<RectTransform>()->anchoredPosition, panel->nextPosAlone);
}

// A win's level advance and its drops are one commit: at every moment a kill could come, the file
// holds the level before with the balance before, or the next level with the drops paid.
TEST_F(WonLevelTest, AKillAtAnyCommitKeepsTheWinsLevelAndItsDropsTogether) {
    CommitWatch watch({"currentLevel", "waterDrop"});
    Prefs::SetInt("currentLevel", 4);
    Prefs::SetInt("waterDrop", 100);
    const size_t from = watch.commits().size();
    StartGame();
    WinByTaps();
    ASSERT_TRUE(harness->StepUntil([&] { return play->finishPanel->gameObject()->activeSelf(); }, 4.0f));
    const int paid = WaterDropCollect::instance()->collectAmount();
    ASSERT_GT(paid, 0);
    bool advanced = false;
    for (size_t i = from; i < watch.commits().size(); ++i) {
        const auto& s = watch.commits()[i];
        if (s.at("currentLevel") == 5) {
            advanced = true;
            EXPECT_EQ(s.at("waterDrop"), 100 + paid)
                << "commit " << i << ": the next level without its drops";
        } else {
            EXPECT_EQ(s.at("waterDrop"), 100) << "commit " << i << ": drops without the level's advance";
        }
    }
    EXPECT_TRUE(advanced);
}

}  // namespace
