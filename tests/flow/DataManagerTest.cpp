// The level library and the progress store: loading in batches behind the progress bar, gaps and
// unreadable levels, the return to the start scene, the balance's refusals and the current level.
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "FlowFixture.h"
#include "core/Extension.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/ResourcePack.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelSolver.h"
#include "ui/LevelsCompletePanel.h"

namespace fs = std::filesystem;

namespace {

using Tovrin::Bridge::BridgeController;

// Level n of a test library: n + 2 tubes, so every level tells which one it is.
LevelData TestLevel(int n) {
    LevelData level;
    level.tubeCount = n + 2;
    level.empty = 2;
    for (int c = 0; c < level.tubeCount; ++c)
        for (int s = 0; s < 4; ++s) level.ballDatas.push_back({c, {c, s}});
    return level;
}

class DataManagerTest : public FlowTest {
protected:
    void TearDown() override {
        FlowTest::TearDown();
        if (!folder.empty()) fs::remove_all(folder);
    }

    // A library folder with the given levels; `broken` ones hold text that is not JSON, and `texts`
    // holds levels of any text.
    void Library(const std::vector<int>& levels, const std::vector<int>& broken = {},
                 const std::map<int, std::string>& texts = {}) {
        folder =
            fs::temp_directory_path() / ("decant_flow_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "Levels");
        for (int n : levels) {
            std::ofstream out(folder / "Levels" / LevelFile::FileName(n));
            out << LevelFile::Write(TestLevel(n));
        }
        for (int n : broken) {
            std::ofstream out(folder / "Levels" / LevelFile::FileName(n));
            out << "{\"tube_count\": 3, \"empty\": ";
        }
        for (const auto& [n, text] : texts) {
            std::ofstream out(folder / "Levels" / LevelFile::FileName(n), std::ios::binary);
            out << text;
        }
        Resources::SetRoot(folder.string());
    }

    // The game scene's parts this store talks to: the bridge, a play controller with its level
    // label, the store with its progress bar.
    void Make(bool withBridge = true) {
        harness->Build([&] {
            if (withBridge) GameObject::Create("Services")->AddComponent<BridgeController>();
            auto* playObj = GameObject::Create("GamePlay");
            play = playObj->AddComponent<GamePlay>();
            play->levelText = GameObject::Create("LevelText", playObj)->AddComponent<Text>();
            auto* dataObj = GameObject::Create("DataManager");
            data = dataObj->AddComponent<DataManager>();
            data->loadingSlider = GameObject::Create("Slider", dataObj)->AddComponent<Slider>();
            auto* doneObj = GameObject::Create("LevelsCompletePanel", dataObj);
            complete = doneObj->AddComponent<LevelsCompletePanel>();
            complete->levelText = GameObject::Create("Pick", doneObj)->AddComponent<Text>();
            doneObj->SetActive(false);
            data->completePanel = complete;
            data->showCompletePanel = [this](int levels) { complete->Show(levels); };
            data->finishLoadEvt.AddListener([this] {
                ++finished;
                levelsAtFinish = static_cast<int>(data->levelDatas().size());
            });
        });
    }

    // Steps until the load has finished; returns the slider's value after every frame.
    std::vector<float> LoadAll() {
        std::vector<float> values;
        for (int i = 0; i < 600 && finished == 0; ++i) {
            Frames(1);
            values.push_back(data->loadingSlider->value());
        }
        return values;
    }

    fs::path folder;
    LevelsCompletePanel* complete = nullptr;
    GamePlay* play = nullptr;
    DataManager* data = nullptr;
    int finished = 0;
    int levelsAtFinish = -1;
};

// A missing level file is passed over like an unreadable one: the library runs to the highest numbered
// file, every level keeps its number, and each run of missing files is reported in one line.
TEST_F(DataManagerTest, MissingLevelsArePassedOverWithOneLineARun) {
    Library({0, 1, 2, 3, 4, 6, 10, 11});
    Prefs::SetInt("currentLevel", 5);
    Make();
    Frames(1);
    EXPECT_EQ(play->levelText->text, "Loading The Levels");
    ::testing::internal::CaptureStderr();
    LoadAll();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(levelsAtFinish, 12);
    ASSERT_EQ(data->levelDatas().size(), 12u);
    for (int n : {0, 1, 2, 3, 4, 6, 10, 11}) {
        EXPECT_EQ(data->levelDatas()[n], TestLevel(n)) << n;
        EXPECT_FALSE(data->isBroken(n)) << n;
    }
    for (int n : {5, 7, 8, 9}) EXPECT_TRUE(data->isBroken(n)) << n;
    EXPECT_EQ(CountLogged("level 0005 is missing; it is skipped"), 1);
    EXPECT_EQ(CountLogged("levels 0007 to 0009 are missing; they are skipped"), 1);
    EXPECT_EQ(CountLogged("missing"), 2);
    // The player stored on the missing level plays the next one that is there.
    EXPECT_EQ(play->level, 6);
    EXPECT_EQ(play->levelData, TestLevel(6));
    EXPECT_EQ(play->levelText->text, "LEVEL 7");
    EXPECT_FALSE(data->loading());
}

// Any run of levels that cannot be played is passed over, wherever the player meets it: stored on its
// first level, winning the level before it, and stepping back over it.
TEST_F(DataManagerTest, ARunOfBrokenLevelsIsPassedOverWhole) {
    LevelData twoInOneSlot = TestLevel(3);
    twoInOneSlot.ballDatas[1].startPosition = twoInOneSlot.ballDatas[0].startPosition;
    Library({0, 1, 5, 6}, {2},
            {{3, LevelFile::Write(twoInOneSlot)}});  // 2 unreadable, 3 unplayable, 4 missing
    Prefs::SetInt("currentLevel", 2);
    Make();
    ::testing::internal::CaptureStderr();
    LoadAll();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(data->levelDatas().size(), 7u);
    for (int n : {2, 3, 4}) EXPECT_TRUE(data->isBroken(n)) << n;
    EXPECT_TRUE(
        Logged("level 0003 cannot be played (ball 1 (tube 0, slot 0): the slot already holds water)"));
    EXPECT_EQ(play->level, 5);
    EXPECT_EQ(play->levelData, TestLevel(5));

    Prefs::SetInt("currentLevel", 1);
    data->LoadCurrentLevel();
    EXPECT_EQ(play->level, 1);
    data->FinishCurrentLevel();
    data->LoadCurrentLevel();
    EXPECT_EQ(play->level, 5) << "the level after a win skips the whole run";
    EXPECT_EQ(play->levelData, TestLevel(5));

    data->click(false);
    EXPECT_EQ(play->level, 1) << "stepping back passes over the run too";
}

TEST_F(DataManagerTest, LoadEndsWithTheHookThenTheCurrentLevel) {
    Library({0, 1, 2});
    Prefs::SetInt("currentLevel", 1);
    Make();
    std::string labelAtHook;
    data->finishLoadEvt.AddListener([&] { labelAtHook = play->levelText->text; });
    LoadAll();
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(labelAtHook, "Loading The Levels") << "the hook runs before the level starts";
    EXPECT_EQ(play->levelText->text, "LEVEL 2");
    EXPECT_EQ(play->levelData, TestLevel(1));
}

TEST_F(DataManagerTest, ThePackagedLibraryFillsTheBarInRandomBatches) {
    Make();
    const std::vector<float> values = LoadAll();
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(data->levelDatas().size(), 2021u);
    EXPECT_FLOAT_EQ(data->loadingSlider->maxValue, 2021.0f);
    EXPECT_FLOAT_EQ(data->loadingSlider->value(), 2021.0f);
    // Each frame parses one batch of 100, 400 or 900 levels, never the whole library at once.
    float last = 1;  // the value the bar would show before any level: n + 1 with n = 0
    int batches = 0;
    for (float v : values) {
        const int step = static_cast<int>(v - last);
        if (step == 0) continue;
        ++batches;
        if (v < 2021.0f) {
            EXPECT_TRUE(step == 100 || step == 400 || step == 900) << step;
        }
        EXPECT_LE(step, 900);
        last = v;
    }
    EXPECT_GE(batches, 3);
}

TEST_F(DataManagerTest, FinishWaitsAFifthToHalfASecondAfterTheLastBatch) {
    Library({0, 1, 2});
    Make();
    const std::vector<float> values = LoadAll();
    ASSERT_EQ(finished, 1);
    // Frame 1 reads the whole (small) library; frame 2 finds the end; then the wait.
    const int frames = static_cast<int>(values.size());
    EXPECT_GE(frames, 2 + 12);
    EXPECT_LE(frames, 2 + 31);
}

TEST_F(DataManagerTest, UnreadableLevelKeepsItsNumberAndIsPassedOver) {
    Library({0, 1, 3, 4}, {2});
    Prefs::SetInt("currentLevel", 2);
    Make();
    ::testing::internal::CaptureStderr();
    LoadAll();
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("error: level 0002: not valid JSON"), std::string::npos)
        << "the unreadable level is reported as an error: " << stderrText;
    ASSERT_EQ(data->levelDatas().size(), 5u);
    EXPECT_EQ(CountLogged("level 0002: not valid JSON"), 1);
    EXPECT_TRUE(data->isBroken(2));
    EXPECT_EQ(data->levelDatas()[3], TestLevel(3));
    EXPECT_EQ(data->levelDatas()[4], TestLevel(4));
    // The player stored on the broken level moves on to the next playable one, for this run only.
    EXPECT_EQ(play->level, 3);
    EXPECT_EQ(play->levelData, TestLevel(3));
    EXPECT_EQ(data->currentLevel(), 3);
    EXPECT_TRUE(Logged("level 2 cannot be played; moving on to level 3"));
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 2) << "a broken library never rewrites progress";
    // Winning the level played is what moves the stored progress: to the level after it.
    data->FinishCurrentLevel();
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 4);
}

// Level texts that load no playable record, each in place of level 2: every one is passed over with
// one line naming the level and the reason, and none of them changes the stored progress.
TEST_F(DataManagerTest, TextsThatCannotBePlayedArePassedOverWithOneLine) {
    const std::string canonical = LevelFile::Write(TestLevel(2));
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    LevelData fiveReds = TestLevel(2);
    fiveReds.ballDatas.push_back({0, {4, 3}});
    LevelData noSuchTube = TestLevel(2);
    noSuchTube.ballDatas[0].startPosition.x = 9;
    LevelData noWater = TestLevel(2);
    noWater.ballDatas.clear();
    LevelData negative = TestLevel(2);
    negative.empty = -1;
    LevelData huge = TestLevel(2);
    huge.tubeCount = 100000;
    const Case cases[] = {
        {"a number too large for a double, unread", R"({"tube_count":1,"x":1e309,"balls":[]})", "out of range"},
        {"a 400-digit integer", "{\"tube_count\":" + std::string(400, '9') + "}", "out of range"},
        {"over a megabyte", canonical + std::string(LevelFile::kMaxBytes, ' '), "more than the 1048576"},
        {"a unit in a tube that does not exist", LevelFile::Write(noSuchTube), "no such tube"},
        {"five units of one colour", LevelFile::Write(fiveReds), "colour 0 is used 5 times, not 4"},
        {"no water", LevelFile::Write(noWater), "no water"},
        {"a negative tube count", LevelFile::Write(negative), "negative tube count"},
        {"a huge tube count", LevelFile::Write(huge), "100002 tubes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness.reset();  // the old world goes before the new one starts its log
        harness = std::make_unique<SceneHarness>();
        finished = 0;
        Library({0, 1, 3}, {}, {{2, c.text}});
        Prefs::DeleteAll();
        Prefs::SetInt("currentLevel", 2);
        Make();
        ::testing::internal::CaptureStderr();
        LoadAll();
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(finished, 1);
        ASSERT_EQ(data->levelDatas().size(), 4u);
        EXPECT_TRUE(data->isBroken(2));
        EXPECT_EQ(CountLogged("level 0002"), 1);
        EXPECT_TRUE(Logged(c.reason));
        EXPECT_EQ(play->level, 3);
        EXPECT_EQ(Prefs::GetInt("currentLevel"), 2);
    }
}

// After the last level: a screen says so over an empty board, the stored level stays at the library's
// size, and any level can be played again (and the ones after it) without that progress going back.
TEST_F(DataManagerTest, AfterTheLastLevelAnyLevelCanBePlayedAgainWithoutLosingProgress) {
    Library({0, 1, 2});
    Prefs::SetInt("currentLevel", 3);
    Make();
    LoadAll();
    ASSERT_TRUE(complete->gameObject()->activeSelf());
    EXPECT_TRUE(play->tubes.empty());
    EXPECT_EQ(play->levelText->text, "ALL LEVELS DONE");
    EXPECT_EQ(complete->levelText->text, "LEVEL 3");
    complete->_Less();
    complete->_Play();
    EXPECT_FALSE(complete->gameObject()->activeSelf());
    EXPECT_EQ(play->level, 1);
    EXPECT_EQ(play->levelText->text, "LEVEL 2");
    data->FinishCurrentLevel();  // won again
    EXPECT_EQ(data->currentLevel(), 2);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 3);
    data->LoadCurrentLevel();  // next
    EXPECT_EQ(play->level, 2);
    data->FinishCurrentLevel();
    data->LoadCurrentLevel();
    EXPECT_TRUE(complete->gameObject()->activeSelf()) << "past the last level the screen comes back";
    EXPECT_TRUE(play->tubes.empty());
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 3);
    EXPECT_EQ(data->currentLevel(), 3);
}

// A level won before plays again from the level list; the stored progress never moves for it, a
// replay pays the board's drops only when it raises the level's stars, and "next" runs on through the
// won levels until play is the player's own again.
TEST_F(DataManagerTest, AWonLevelPlaysAgainWithoutMovingTheProgressAndPaysOnlyForMoreStars) {
    using Kind = DataManager::PlayKind;
    Library({0, 1, 2, 3, 4});
    Prefs::SetInt("currentLevel", 3);
    Make();
    LoadAll();
    ASSERT_EQ(play->level, 3);
    EXPECT_FALSE(data->ReplayLevel(4)) << "a level not reached yet stays locked";
    EXPECT_FALSE(data->ReplayLevel(-1));
    EXPECT_FALSE(data->ReplayLevel(5));
    EXPECT_EQ(play->level, 3);

    struct Win {
        int level;  // the level played when it is won
        int pours, fewest;
        Kind kind;
        int stars;
        bool raised;
        int paid;         // of the 8 drops on the board
        int storedAfter;  // the stored current level after the win
    } wins[] = {
        {1, 10, 10, Kind::Replay, 3, true, 8, 3},    // first stars on a level won before they existed
        {2, 20, 10, Kind::Replay, 1, true, 8, 3},    // "next" plays the following won level
        {3, 12, 10, Kind::Progress, 2, true, 8, 4},  // and then the player's own level, which moves on
    };
    ASSERT_TRUE(data->ReplayLevel(1));
    for (const Win& w : wins) {
        ASSERT_EQ(play->level, w.level);
        EXPECT_EQ(data->playKind(), w.kind) << "level " << w.level;
        const int drops = Prefs::GetInt("waterDrop");
        const DataManager::WinRecord r = data->RecordWin(play->level, w.pours, w.fewest, 8);
        EXPECT_EQ(r.kind, w.kind) << "level " << w.level;
        EXPECT_EQ(r.stars, w.stars) << "level " << w.level;
        EXPECT_EQ(r.starsRaised, w.raised) << "level " << w.level;
        EXPECT_EQ(r.paid, w.paid) << "level " << w.level;
        EXPECT_EQ(Prefs::GetInt("waterDrop"), drops + w.paid) << "level " << w.level;
        EXPECT_EQ(Prefs::GetInt("currentLevel"), w.storedAfter) << "level " << w.level;
        data->LoadCurrentLevel();  // next
    }
    EXPECT_EQ(play->level, 4);

    // Played again for no more stars: nothing paid, nothing lowered.
    ASSERT_TRUE(data->ReplayLevel(1));
    DataManager::WinRecord r = data->RecordWin(1, 30, 10, 8);
    EXPECT_EQ(r.previousStars, 3);
    EXPECT_FALSE(r.starsRaised);
    EXPECT_EQ(r.paid, 0);
    EXPECT_EQ(Prefs::GetInt("stars1"), 3);
    EXPECT_EQ(Prefs::GetInt("bestPours1"), 10);
    // Raised from one star to two: paid again.
    ASSERT_TRUE(data->ReplayLevel(2));
    r = data->RecordWin(2, 12, 10, 8);
    EXPECT_TRUE(r.starsRaised);
    EXPECT_EQ(r.previousStars, 1);
    EXPECT_EQ(r.paid, 8);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 4);

    // Picking the current level from the list simply plays it.
    ASSERT_TRUE(data->ReplayLevel(4));
    EXPECT_EQ(data->playKind(), Kind::Progress);
    EXPECT_EQ(play->level, 4);
}

// The win itself, as the play controller runs it: a replay sends its own event, not a level-finish.
TEST_F(DataManagerTest, AReplayWinSendsItsOwnEventAndTheDailyPuzzleItsOwn) {
    Library({0, 1, 2, 3});
    Prefs::SetInt("currentLevel", 3);
    Make();
    LoadAll();
    ASSERT_TRUE(data->ReplayLevel(2));
    play->CheckWin();  // every tube of a test level is already complete
    Seconds(2.0f);
    ASSERT_FALSE(analytics->events().empty());
    EXPECT_EQ(analytics->events().back(), "level_replay");
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 3);
    EXPECT_EQ(Prefs::GetInt("stars2"), 1) << "no fewest pours known here: one star";

    ASSERT_TRUE(data->PlayDaily(1000));
    EXPECT_EQ(play->level, -1);
    EXPECT_EQ(play->levelText->text, "DAILY");
    EXPECT_EQ(data->playKind(), DataManager::PlayKind::Daily);
    data->dailyBonus = 100;
    const int drops = Prefs::GetInt("waterDrop");
    const DataManager::WinRecord r = data->RecordWin(play->level, 30, 20, 12);
    EXPECT_EQ(r.kind, DataManager::PlayKind::Daily);
    EXPECT_EQ(r.paid, 112);
    EXPECT_EQ(r.dailyBonus, 100);
    EXPECT_EQ(r.streak, 1);
    EXPECT_EQ(Prefs::GetInt("waterDrop"), drops + 112);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 3) << "the daily puzzle never moves the progress";
    data->LoadCurrentLevel();  // next: back to the player's own level
    EXPECT_EQ(play->level, 3);
    ASSERT_TRUE(data->PlayDaily(1000));
    EXPECT_EQ(data->RecordWin(-1, 20, 20, 12).paid, 0) << "the same day's puzzle pays once";
    ASSERT_TRUE(data->PlayDaily(1000));
    // This scene has no tubes to tap: the daily puzzle is won by the solver's pours on the session.
    LevelSolver solver;
    const LevelSolver::Result solution = solver.Solve(play->session->board());
    ASSERT_TRUE(solution.solved());
    for (const LevelSolver::Move& m : solution.moves) {
        ASSERT_TRUE(play->session->BeginPour(m.from, m.to));
        play->session->EndPour(m.from);
    }
    play->CheckWin();
    Seconds(2.0f);
    EXPECT_EQ(analytics->events().back(), "daily_puzzle");
}

// Everything a win stores is one step: when any of its writes is refused (a full disk, here a trigger
// in the store), none of them is kept, neither the progress nor the stars, counts, streak or drops.
TEST_F(DataManagerTest, AWinIsStoredWholeOrNotAtAll) {
    Library({0, 1, 2, 3});
    const fs::path store = folder / "prefs.sqlite3";
    ASSERT_TRUE(Prefs::Open(store.string()));
    Prefs::SetInt("currentLevel", 2);
    Prefs::SetInt("waterDrop", 50);
    Make();
    LoadAll();
    ASSERT_EQ(play->level, 2);
    auto refuse = [&](const char* key) {
        Prefs::Close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.string().c_str(), &db), SQLITE_OK);
        const std::string sql =
            std::string("DROP TRIGGER IF EXISTS refuse; DROP TRIGGER IF EXISTS refuseUpdate;") +
            (key ? std::string("CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = '") + key +
                       "' BEGIN SELECT RAISE(ABORT, 'refused'); END;" +
                       "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON prefs WHEN NEW.key = '" + key +
                       "' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                 : std::string());
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(Prefs::Open(store.string()));
    };
    // One write of each kind of win refused, in the middle of the win's writes.
    refuse("winsCounted");
    {
        Prefs::Batch win;
        data->RecordWin(2, 9, 9, 8);
    }
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 2);
    EXPECT_FALSE(Prefs::HasKey("stars2"));
    EXPECT_FALSE(Prefs::HasKey("bestPours2"));
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 50);
    refuse("dailyStreak");
    ASSERT_TRUE(data->PlayDaily(900));
    {
        Prefs::Batch win;
        data->RecordWin(-1, 20, 20, 8);
    }
    EXPECT_FALSE(Prefs::HasKey("dailyLastWon"));
    EXPECT_FALSE(Prefs::HasKey("winsCounted"));
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 50);
    // With the store writable again, the same day still pays, once.
    refuse(nullptr);
    ASSERT_TRUE(data->PlayDaily(900));
    {
        Prefs::Batch win;
        EXPECT_EQ(data->RecordWin(-1, 20, 20, 8).paid, 108);
    }
    EXPECT_EQ(Prefs::GetInt("dailyLastWon"), 900);
    EXPECT_EQ(Prefs::GetInt("dailyStreak"), 1);
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 158);
    Prefs::Close();
}

// Read ahead on a worker or read frame by frame, the load ends with the same library, the same broken
// levels, the same frames and the same bar; a read-ahead of another library is never taken.
TEST_F(DataManagerTest, AReadAheadLibraryLoadsExactlyAsOneReadFrameByFrame) {
    struct Outcome {
        std::vector<LevelData> levels;
        std::vector<bool> broken;
        std::vector<float> bar;
    };
    struct Case {
        const char* how;
        std::function<void()> before;  // with the library at its place
    };
    const std::vector<Case> cases = {
        {"read frame by frame", [] {}},
        // The files go after the read-ahead: what loads is what was read ahead.
        {"read ahead",
         [this] {
             DataManager::PrefetchLibrary();
             fs::remove_all(folder / "Levels");
         }},
        {"read ahead from another library",
         [this] {
             const std::string here = Resources::Root();
             Resources::SetRoot("");  // the packaged library
             DataManager::PrefetchLibrary();
             Resources::SetRoot(here);
         }},
    };
    std::vector<Outcome> outcomes;
    for (const Case& c : cases) {
        Random::Seed(11);
        Library({0, 1, 3, 5, 6}, {2});  // 2 unreadable, 4 missing
        c.before();
        finished = 0;
        Make();
        Outcome o;
        o.bar = LoadAll();
        ASSERT_EQ(finished, 1) << c.how;
        o.levels = data->levelDatas();
        for (size_t n = 0; n < o.levels.size(); ++n) o.broken.push_back(data->isBroken(static_cast<int>(n)));
        outcomes.push_back(o);
        harness->Build([this] {
            GameObject::Destroy(data->gameObject());
            GameObject::Destroy(play->gameObject());
        });
        Frames(1);
    }
    ASSERT_EQ(outcomes[0].levels.size(), 7u);
    EXPECT_TRUE(outcomes[0].broken[2]);
    EXPECT_TRUE(outcomes[0].broken[4]);
    for (size_t i = 1; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].levels, outcomes[0].levels) << cases[i].how;
        EXPECT_EQ(outcomes[i].broken, outcomes[0].broken) << cases[i].how;
        EXPECT_EQ(outcomes[i].bar, outcomes[0].bar) << cases[i].how;
    }
}

TEST_F(DataManagerTest, AnEmptyLibraryStillFinishesAndStartsNothing) {
    Library({});
    Make();
    LoadAll();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(data->levelDatas().empty());
    // Not left saying it is loading for ever.
    EXPECT_EQ(play->levelText->text, "NO LEVELS");
    EXPECT_TRUE(play->tubes.empty());
    EXPECT_EQ(CountLogged("the level library has no levels"), 1);
}

// The browser build ships the library as one pack: it loads the same levels, gaps and broken levels as
// the folder; a damaged pack is said once and leaves an empty library that still finishes loading.
TEST_F(DataManagerTest, ALibraryShippedAsOnePackLoadsAsTheFolderDid) {
    Library({0, 1, 2, 4, 5}, {3});
    std::map<std::string, std::string> texts;
    for (const auto& e : fs::directory_iterator(folder / "Levels")) {
        std::ifstream in(e.path(), std::ios::binary);
        texts[e.path().stem().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    Make();
    LoadAll();
    const std::vector<LevelData> fromFolder = data->levelDatas();
    ASSERT_EQ(fromFolder.size(), 6u);

    fs::remove_all(folder / "Levels");
    std::ofstream(folder / "Levels.pack", std::ios::binary) << ResourcePack::Make(texts);
    Resources::SetRoot(folder.string());
    finished = 0;
    Make();
    LoadAll();
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(data->levelDatas(), fromFolder);
    EXPECT_TRUE(data->isBroken(3));
    EXPECT_FALSE(data->isBroken(4));

    std::ofstream(folder / "Levels.pack", std::ios::binary | std::ios::trunc) << ResourcePack::Make(texts).substr(0, 60);
    Resources::SetRoot(folder.string());
    finished = 0;
    Make();
    LoadAll();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(data->levelDatas().empty());
    EXPECT_EQ(play->levelText->text, "NO LEVELS");
    EXPECT_EQ(CountLogged("Levels.pack cannot be used"), 1);
}

TEST_F(DataManagerTest, WithoutTheStartSceneItGoesBackToIt) {
    SceneManager::Register(0, "start", [] { GameObject::Create("StartMarker"); });
    Library({0, 1});
    Make(false);
    Frames(1);
    EXPECT_NE(GameObject::Find("StartMarker"), nullptr);
    EXPECT_EQ(SceneManager::activeScene(), 0);
    EXPECT_EQ(GameObject::Find("DataManager"), nullptr);
    EXPECT_EQ(finished, 0);
}

struct DropCase {
    int balance;
    int amount;
    bool applied;
    int after;
};

TEST_F(DataManagerTest, AddWaterDropRefusesWhatWouldGoBelowZeroOrOverflow) {
    const DropCase cases[] = {
        {3, -5, false, 3},
        {3, -3, true, 0},
        {3, 0, true, 3},
        {0, 0, true, 0},
        {10, 25, true, 35},
        {INT_MAX, 1, false, INT_MAX},
        {INT_MAX - 5, 5, true, INT_MAX},
        {2000000000, 2000000000, false, 2000000000},
        {0, INT_MIN, false, 0},
        {5, -INT_MAX, false, 5},
    };
    Library({});
    Make();
    int notified = 0;
    data->onWaterDropChanged.Add([&] { ++notified; });
    for (const auto& c : cases) {
        Prefs::SetInt("waterDrop", c.balance);
        notified = 0;
        EXPECT_EQ(data->AddWaterDrop(c.amount), c.applied) << c.balance << " + " << c.amount;
        EXPECT_EQ(data->waterDrop(), c.after) << c.balance << " + " << c.amount;
        EXPECT_EQ(notified, c.applied ? 1 : 0) << c.balance << " + " << c.amount;
    }
}

TEST_F(DataManagerTest, NobodyListeningStillStores) {
    Library({});
    Make();
    EXPECT_TRUE(data->AddWaterDrop(7));
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 7);
}

TEST_F(DataManagerTest, FinishingAdvancesWithTwoLinesAndPastTheEndNothingLoads) {
    Library({0, 1, 2});
    Prefs::SetInt("currentLevel", 2);
    Make();
    LoadAll();
    ASSERT_EQ(play->level, 2);
    harness->ClearLog();
    data->FinishCurrentLevel();
    EXPECT_TRUE(Logged("level cu 2"));
    EXPECT_TRUE(Logged("level moi 3"));
    EXPECT_EQ(data->currentLevel(), 3);  // the library's size: all levels won

    play->level = -1;
    data->LoadCurrentLevel();
    EXPECT_EQ(play->level, -1);
    data->FinishCurrentLevel();
    EXPECT_EQ(data->currentLevel(), 4);  // no upper bound
}

TEST_F(DataManagerTest, NegativeStoredLevelReadsAsZeroWithOneLine) {
    Library({0, 1});
    Prefs::SetInt("currentLevel", -3);
    Make();
    LoadAll();
    EXPECT_EQ(play->level, 0);
    EXPECT_EQ(data->currentLevel(), 0);
    EXPECT_EQ(CountLogged("currentLevel -3"), 1);
}

TEST_F(DataManagerTest, ClickStepsWithinTheLibrary) {
    Library({0, 1, 2});
    Make();
    LoadAll();
    const bool increase[] = {true, true, true, true, false, false, false, false};
    const int expected[] = {1, 2, 3, 3, 2, 1, 0, 0};
    for (int i = 0; i < 8; ++i) {
        data->click(increase[i]);
        EXPECT_EQ(data->currentLevel(), expected[i]) << i;
        if (expected[i] < 3) {
            EXPECT_EQ(play->level, expected[i]) << i;
        }
    }
}

}  // namespace
