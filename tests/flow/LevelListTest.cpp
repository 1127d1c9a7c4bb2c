// The level list and the daily puzzle as the player meets them in the game scene: opened from the
// heads-up rows and from the last-level screen, chapters of tiles with stars, the current level marked
// and the rest locked, every chapter of the library within reach, replays that leave the progress
// where it is, and the daily puzzle with its date, bonus and streak on a fixed clock.
#include <chrono>
#include <string>
#include <thread>

#include "FlowFixture.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/services/WorkerPool.h"
#include "harness/BusyPool.h"
#include "levels/DailyPuzzle.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "scenes/GameScene.h"
#include "ui/DailyButton.h"
#include "ui/DailyPanel.h"
#include "ui/LevelListPanel.h"
#include "ui/LevelsCompletePanel.h"

namespace {

class LevelListTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        RegisterGameScenes();
    }
    void StartGame() {
        harness->LoadScene(0);
        ASSERT_TRUE(harness->StepUntil(
            [] {
                const DataManager* d = DataManager::instance();
                return d && d->loaded() && GamePlay::instance();
            },
            10.0f));
        Frames(2);
        play = GamePlay::instance();
        data = DataManager::instance();
    }
    void Press(const char* name) {
        GameObject* obj = GameObject::Find(name);
        ASSERT_NE(obj, nullptr) << name;
        Press(obj->GetComponent<Button>());
    }
    void Press(Button* b) {
        ASSERT_NE(b, nullptr);
        Vec2 c[4];
        b->GetComponent<RectTransform>()->GetScreenCorners(c);
        harness->TapScreen((c[0] + c[2]) * 0.5f);
        Seconds(0.4f);  // panels pop in and fade out
    }
    static LevelListPanel* List() {
        GameObject* obj = GameObject::Find("LevelListPanel");
        return obj ? obj->GetComponent<LevelListPanel>() : nullptr;
    }
    static DailyPanel* Daily() {
        GameObject* obj = GameObject::Find("DailyPanel");
        return obj ? obj->GetComponent<DailyPanel>() : nullptr;
    }
    static int EarnedStars(const LevelListPanel::Tile& tile, const LevelListPanel* list) {
        int n = 0;
        for (Image* s : tile.stars)
            n += s->gameObject()->activeSelf() && s->sprite.texture == list->starEarned;
        return n;
    }
    GamePlay* play = nullptr;
    DataManager* data = nullptr;
};

}  // namespace

TEST_F(LevelListTest, OpensAtTheCurrentChapterWithStarsTheCurrentLevelAndLockedOnes) {
    Prefs::SetInt("currentLevel", 45);
    Prefs::SetInt("stars40", 2);
    Prefs::SetInt("stars41", 3);
    Prefs::SetInt("stars44", 9);  // damaged: no stars
    Prefs::SetInt("winsCounted", 4);
    Prefs::SetInt("winsAtFewest", 1);
    StartGame();
    ASSERT_EQ(play->level, 45);
    Press("Levels");
    LevelListPanel* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->gameObject()->activeSelf());
    EXPECT_EQ(list->levelsPerChapter(), 20);
    EXPECT_EQ(list->chapter(), 2);
    EXPECT_EQ(list->chapterText->text, "LEVELS 41 - 60");
    struct Case {
        int tile;
        LevelListPanel::TileState state;
        int stars;
        bool pressable;
    } cases[] = {
        {0, LevelListPanel::TileState::Won, 2, true},     {1, LevelListPanel::TileState::Won, 3, true},
        {4, LevelListPanel::TileState::Won, 0, true},     {5, LevelListPanel::TileState::Current, 0, true},
        {6, LevelListPanel::TileState::Locked, 0, false}, {19, LevelListPanel::TileState::Locked, 0, false},
    };
    for (const Case& c : cases) {
        const LevelListPanel::Tile& tile = list->tiles[c.tile];
        EXPECT_EQ(list->StateOf(40 + c.tile), c.state) << "tile " << c.tile;
        EXPECT_EQ(EarnedStars(tile, list), c.stars) << "tile " << c.tile;
        EXPECT_EQ(tile.button->interactable, c.pressable) << "tile " << c.tile;
        EXPECT_EQ(tile.lock->activeSelf(), c.state == LevelListPanel::TileState::Locked) << "tile " << c.tile;
        if (c.state != LevelListPanel::TileState::Locked) {
            EXPECT_EQ(tile.number->text, std::to_string(41 + c.tile));
        }
    }
    // Levels won, stars, days in the streak, wins at the fewest pours.
    EXPECT_EQ(list->statTexts[0]->text, "45");
    EXPECT_EQ(list->statTexts[1]->text, "5");
    EXPECT_EQ(list->statTexts[2]->text, "0");
    EXPECT_EQ(list->statTexts[3]->text, "25%");
}

// All 2021 levels are a page turn or one drag away; the last chapter holds the one level left over.
TEST_F(LevelListTest, EveryChapterOfTheLibraryIsWithinReach) {
    Prefs::SetInt("currentLevel", 2021);
    StartGame();
    LevelsCompletePanel* done = data->completePanel;
    ASSERT_TRUE(done->gameObject()->activeSelf()) << "every level is complete";
    Press("ListButton");
    LevelListPanel* list = List();
    ASSERT_TRUE(list->gameObject()->activeSelf()) << "the last-level screen leads to the list";
    EXPECT_EQ(list->chapterCount(), 102);
    EXPECT_EQ(list->chapter(), 101);
    EXPECT_EQ(list->chapterText->text, "LEVELS 2021 - 2021");
    EXPECT_TRUE(list->tiles[0].button->gameObject()->activeSelf());
    for (int i = 1; i < 20; ++i) EXPECT_FALSE(list->tiles[i].button->gameObject()->activeSelf()) << i;
    EXPECT_FALSE(list->nextBtn->interactable);
    list->chapterSlider->SetValue(0);  // dragged all the way back
    EXPECT_EQ(list->chapter(), 0);
    EXPECT_FALSE(list->previousBtn->interactable);
    Press(list->nextBtn);
    EXPECT_EQ(list->chapter(), 1);
    EXPECT_EQ(list->chapterSlider->value(), 1.0f);
    for (int c = 1; c < 101; ++c) list->_Next();
    EXPECT_EQ(list->chapter(), 101);
    list->_Next();
    EXPECT_EQ(list->chapter(), 101) << "no page past the last";
}

TEST_F(LevelListTest, AWonLevelPlaysAgainFromItsTileAndTheProgressStays) {
    Prefs::SetInt("currentLevel", 7);
    StartGame();
    Press("Levels");
    LevelListPanel* list = List();
    Press(list->tiles[9].button);  // level 10: locked
    EXPECT_TRUE(list->gameObject()->activeSelf());
    EXPECT_EQ(play->level, 7);
    Press(list->tiles[2].button);  // level 3: won
    EXPECT_FALSE(list->gameObject()->activeSelf()) << "the list makes way for the level";
    EXPECT_EQ(play->level, 2);
    EXPECT_EQ(play->levelText->text, "LEVEL 3");
    EXPECT_EQ(data->playKind(), DataManager::PlayKind::Replay);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 7);
    Press("Levels");
    EXPECT_EQ(list->StateOf(7), LevelListPanel::TileState::Current) << "the list still marks the progress";
    Press(list->tiles[7].button);
    EXPECT_EQ(play->level, 7);
    EXPECT_EQ(data->playKind(), DataManager::PlayKind::Progress);
}

TEST_F(LevelListTest, TheDailyPuzzleOpensFromTheHeadsUpRowAndTheListAndPaysOnce) {
    SetLocalTime({2024, 3, 10, 21, 30, 0});
    Prefs::SetInt("currentLevel", 12);
    StartGame();
    auto* button = GameObject::Find("Daily")->GetComponent<DailyButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->dot->activeSelf()) << "today's bonus is still to be won";
    EXPECT_FALSE(button->streakPill->activeSelf());
    Press("Daily");
    DailyPanel* daily = Daily();
    ASSERT_TRUE(daily->gameObject()->activeSelf());
    EXPECT_EQ(daily->dateText->text, "Sunday 10 March");
    EXPECT_EQ(daily->statusText->text, "Win it for 100 bonus drops");
    EXPECT_EQ(daily->streakText->text, "Win today to start a streak");
    Press(daily->playBtn);
    EXPECT_FALSE(daily->gameObject()->activeSelf());
    EXPECT_EQ(play->level, -1);
    EXPECT_EQ(play->levelText->text, "DAILY");
    EXPECT_EQ(data->playKind(), DataManager::PlayKind::Daily);

    // Won (as the play controller records it), the day is paid once and the streak starts.
    const int drops = Prefs::GetInt("waterDrop");
    EXPECT_EQ(data->RecordWin(play->level, 20, 20, 16).paid, 116);
    EXPECT_EQ(Prefs::GetInt("waterDrop"), drops + 116);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 12);
    button->Refresh();
    EXPECT_FALSE(button->dot->activeSelf());
    EXPECT_TRUE(button->streakPill->activeSelf());
    EXPECT_EQ(button->streakText->text, "1 day");

    // The next day it opens from the level list: a new date, the streak to keep.
    SetLocalTime({2024, 3, 11, 8, 0, 0});
    Seconds(1.2f);  // the button looks at the date about once a second
    EXPECT_TRUE(button->dot->activeSelf()) << "a new day, a new bonus";
    Press("Levels");
    Press(GameObject::Find("LevelListPanel")
              ->FindChild("Card")
              ->FindChild("DailyButton")
              ->GetComponent<Button>());
    EXPECT_EQ(daily->dateText->text, "Monday 11 March");
    EXPECT_EQ(daily->streakText->text, "1 day in a row");
    // The clock moved back to the day already won: nothing to pay.
    SetLocalTime({2024, 3, 10, 23, 0, 0});
    daily->Show();
    EXPECT_EQ(daily->statusText->text, "Won! A new puzzle comes tomorrow");
    Press(daily->playBtn);
    EXPECT_EQ(data->RecordWin(play->level, 20, 20, 16).paid, 0);
}

// The card's play button pressed while no thread of the shared pool is free, as when a browser's one
// worker is busy. On the fixed clock the puzzle is made then and there and starts. On the real clock
// the page's thread neither waits nor makes it: the card says it is being made and starts it the frame
// it is made; closed meanwhile, it starts nothing.
TEST_F(LevelListTest, TheDailyPuzzleStartsWithNoFreeWorkerAndThePageNeverWaitsForOne) {
    SetLocalTime({2024, 3, 10, 21, 30, 0});
    Prefs::SetInt("currentLevel", 12);
    StartGame();
    WorkerPool& pool = WorkerPool::Shared();
    {
        BusyPool busy(pool, pool.size());
        Press("Daily");
        DailyPanel* daily = Daily();
        ASSERT_NE(daily, nullptr);
        Press(daily->playBtn);
        EXPECT_EQ(play->levelText->text, "DAILY") << "made here, at once";
        EXPECT_FALSE(daily->gameObject()->activeSelf());
        busy.Release();
        EXPECT_FALSE(busy.outwaited()) << "nothing waited for the pool";
    }

    struct RealClock {
        RealClock() { Time::fixedClock = false; }
        ~RealClock() { Time::fixedClock = true; }
    } realClock;
    ASSERT_TRUE(data->ReplayLevel(12));  // the player's own level again
    ASSERT_EQ(play->level, 12);
    SetLocalTime({2024, 3, 11, 8, 0, 0});  // a new day: a puzzle nobody has made
    const int64_t day = DailyPuzzle::Today();
    BusyPool busy(pool, pool.size());
    Press("Daily");
    DailyPanel* daily = Daily();
    ASSERT_NE(daily, nullptr);
    Press(daily->playBtn);
    EXPECT_TRUE(daily->waiting());
    EXPECT_EQ(daily->statusText->text, DailyPanel::kMakingLine);
    EXPECT_FALSE(daily->playBtn->interactable) << "a second press starts nothing more";
    EXPECT_EQ(play->level, 12) << "the board stays as it is meanwhile";
    Frames(30);
    EXPECT_TRUE(daily->waiting());
    EXPECT_FALSE(data->DailyReady(day));

    busy.Release();
    EXPECT_FALSE(busy.outwaited()) << "nothing waited for the pool";
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!data->DailyReady(day) && std::chrono::steady_clock::now() < patience) std::this_thread::yield();
    ASSERT_TRUE(data->DailyReady(day));
    Frames(1);
    EXPECT_EQ(play->levelText->text, "DAILY") << "started the frame it was made";
    EXPECT_FALSE(daily->waiting());
    EXPECT_TRUE(daily->playBtn->interactable);
    Seconds(0.4f);
    EXPECT_FALSE(daily->gameObject()->activeSelf());

    // Closed while it is being made: nothing starts when it is.
    ASSERT_TRUE(data->ReplayLevel(12));
    SetLocalTime({2024, 3, 12, 8, 0, 0});
    const int64_t next = DailyPuzzle::Today();
    BusyPool again(pool, pool.size());
    Press("Daily");
    Press(daily->playBtn);
    ASSERT_TRUE(daily->waiting());
    daily->gameObject()->SetActive(false);
    EXPECT_FALSE(daily->waiting());
    EXPECT_EQ(daily->statusText->text, DailyPanel::StatusLine(true, daily->bonus));
    again.Release();
    const auto patience2 = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!data->DailyReady(next) && std::chrono::steady_clock::now() < patience2) std::this_thread::yield();
    Frames(5);
    EXPECT_EQ(play->level, 12);
    EXPECT_EQ(data->playKind(), DataManager::PlayKind::Progress);
}
