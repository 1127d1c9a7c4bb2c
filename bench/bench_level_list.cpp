// The level list over the game scene: opening it (tiles refilled, the statistics gathered from every
// level's stored stars) and turning through all 102 chapters of the 2021-level library, each with the
// frame that follows, beside the reference of one frame of the same scene with nothing opened. A file
// store holds stars for every level, so every read is a real one. No drawing: the frames' own work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchLibrary.h"
#include "BenchWorld.h"
#include "engine/AudioMixer.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "scenes/GameScene.h"
#include "ui/LevelListPanel.h"

namespace fs = std::filesystem;

namespace {

// The game scene with the last level current and stars on every level before it, loaded once.
LevelListPanel* GameWithList() {
    static LevelListPanel* list = [] {
        setenv("DECANT_ASSETS", LibraryFolder().parent_path().string().c_str(), 0);
        World& world = World::Get();
        world.Reset();
        Time::Reset();
        Time::fixedClock = true;
        Input::ResetAll();
        MainThread::Clear();
        Log::SetQuiet(true);
        const fs::path store = fs::temp_directory_path() / ("decant-bench-list-" + std::to_string(getpid()));
        fs::remove_all(store);
        fs::create_directories(store);
        Prefs::Open((store / "prefs.sqlite3").string());
        {
            Prefs::Batch batch;
            Prefs::SetInt("currentLevel", 2020);
            for (int level = 0; level < 2020; ++level)
                Prefs::SetInt("stars" + std::to_string(level), 1 + level % 3);
        }
        StartHeadlessGameWorld(world);
        SceneManager::LoadScene(0);
        for (int i = 0; i < 10000; ++i) {
            const DataManager* data = DataManager::instance();
            if (data && data->loaded() && GamePlay::instance() && !GamePlay::instance()->tubes.empty()) break;
            world.Step();
        }
        for (GameObject* root : world.roots())
            if (GameObject* obj = root->FindChild("LevelListPanel"))
                return obj->GetComponent<LevelListPanel>();
        return static_cast<LevelListPanel*>(nullptr);
    }();
    return list;
}

// The reference: one frame of the game scene on its last level, nothing opened.
void BM_GameSceneFrame(benchmark::State& state) {
    LevelListPanel* list = GameWithList();
    if (!list) return state.SkipWithError("no level list in the game scene");
    for (auto _ : state) World::Get().Step();
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond);

// Opening the list: its chapter and statistics filled in, and the frame that shows it.
void BM_OpenLevelList(benchmark::State& state) {
    LevelListPanel* list = GameWithList();
    if (!list) return state.SkipWithError("no level list in the game scene");
    for (auto _ : state) {
        list->Show();
        World::Get().Step();
        state.PauseTiming();
        list->gameObject()->SetActive(false);
        World::Get().Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLevelList)->Unit(benchmark::kMicrosecond);

// Every chapter of the library in turn, a frame each; the figure is one whole pass of 102 chapters.
void BM_TurnThroughEveryChapter(benchmark::State& state) {
    LevelListPanel* list = GameWithList();
    if (!list) return state.SkipWithError("no level list in the game scene");
    list->Show();
    World::Get().Step();
    const int chapters = list->chapterCount();
    for (auto _ : state) {
        for (int c = 0; c < chapters; ++c) {
            list->ShowChapter(c);
            World::Get().Step();
        }
    }
    state.counters["chapters"] = chapters;
    list->gameObject()->SetActive(false);
}
BENCHMARK(BM_TurnThroughEveryChapter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
