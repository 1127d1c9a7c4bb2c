// Start-up cost: from building the start scene to the first playable frame of the game scene, on the
// fixed clock and without drawing, with the frames that only sit out the loading screen's minimum second
// and the library's closing pause counted apart; and the time to read and parse the whole level library.
// Cold and warm starts each run in a fresh process of this program (cold: an empty asset cache; warm:
// the cache a cold start filled), so nothing made by an earlier repetition is counted as warm.
// Assets: $DECANT_ASSETS, else ../assets beside this binary's folder.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/Extension.h"
#include "BenchWorld.h"
#include "engine/AudioMixer.h"
#include "engine/EventSystem.h"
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
#include "puzzle/LevelFile.h"
#include "scenes/ArtAssets.h"
#include "scenes/GameScene.h"

namespace fs = std::filesystem;

namespace {

void UsePackagedAssets() {
    if (const char* env = std::getenv("DECANT_ASSETS"); env && *env) return;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    setenv("DECANT_ASSETS", (exe.parent_path().parent_path() / "assets").string().c_str(), 1);
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A world as the headless game runs it: fixed clock, silent audio, in-memory preferences.
void FreshWorld() {
    World& world = World::Get();
    world.Reset();
    world.frameStartHooks.clear();
    world.frameEndHooks.clear();
    SceneManager::ClearRegistry();
    Time::Reset();
    Time::fixedClock = true;
    Input::ResetAll();
    MainThread::Clear();
    Prefs::Close();
    Prefs::DeleteAll();
    Log::SetQuiet(true);
    StartHeadlessGameWorld(world);
}

struct StartupRun {
    int frames = 0;
    int waitFrames = 0;
    double cpuSeconds = 0;      // main thread, everything from the start scene's build on
    double waitCpuSeconds = 0;  // main thread, frames that only sit out a mandated wait
    double wallSeconds = 0;
};

bool Playable() {
    GamePlay* play = GamePlay::instance();
    DataManager* data = DataManager::instance();
    return play && data && !data->loading() && !play->tubes.empty();
}

// Whether the frame just stepped did nothing but wait: the loading screen holding the game scene that
// its first frame built (until the frame that activates it), or the library's pause after its last
// batch (list no longer growing, bar full).
bool OnlyWaited(int frame, int sceneBefore, size_t levelsBefore) {
    const int sceneAfter = SceneManager::activeScene();
    if (sceneBefore == 0) return frame > 1 && sceneAfter == 0;
    DataManager* data = DataManager::instance();
    return data && data->loading() && levelsBefore > 0 && data->levelDatas().size() == levelsBefore;
}

StartupRun RunStartup() {
    FreshWorld();
    StartupRun run;
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuSeconds();
    SceneManager::LoadScene(0);
    while (!Playable() && run.frames < 10000) {
        DataManager* data = DataManager::instance();
        const size_t levelsBefore = data ? data->levelDatas().size() : 0;
        const int sceneBefore = SceneManager::activeScene();
        const double f0 = ThreadCpuSeconds();
        World::Get().Step();
        const double spent = ThreadCpuSeconds() - f0;
        ++run.frames;
        if (OnlyWaited(run.frames, sceneBefore, levelsBefore)) {
            ++run.waitFrames;
            run.waitCpuSeconds += spent;
        }
    }
    run.cpuSeconds = ThreadCpuSeconds() - cpu0;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return run;
}

void Report(benchmark::State& state, const StartupRun& run) {
    state.counters["frames"] = run.frames;
    state.counters["wait_frames"] = run.waitFrames;
    state.counters["work_cpu_ms"] = (run.cpuSeconds - run.waitCpuSeconds) * 1e3;
    state.counters["wait_cpu_ms"] = run.waitCpuSeconds * 1e3;
    state.counters["wall_ms"] = run.wallSeconds * 1e3;
}

// One start in a fresh process: this program run again with --startup-child CACHE, which prints the
// figures of its one start.
bool StartInFreshProcess(const fs::path& cache, StartupRun& run) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string command = "'" + self.string() + "' --startup-child '" + cache.string() + "'";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return false;
    int frames = 0, waitFrames = 0;
    const int read = std::fscanf(child, "%d %d %lf %lf %lf", &frames, &waitFrames, &run.cpuSeconds,
                                 &run.waitCpuSeconds, &run.wallSeconds);
    run.frames = frames;
    run.waitFrames = waitFrames;
    return pclose(child) == 0 && read == 5;
}

// Cold: a fresh process and an empty cache each time. Warm: a fresh process with the cache a cold start
// left behind. Each iteration times one start, without the frames spent in the mandated waits.
void MeasureFreshStarts(benchmark::State& state, bool warm) {
    const fs::path cache = fs::temp_directory_path() / ("decant-bench-cache-" + std::to_string(getpid()));
    StartupRun run;
    if (warm) {
        fs::remove_all(cache);
        if (!StartInFreshProcess(cache, run)) state.SkipWithError("the first start failed");
    }
    for (auto _ : state) {
        if (!warm) fs::remove_all(cache);
        if (!StartInFreshProcess(cache, run)) {
            state.SkipWithError("a start failed");
            break;
        }
        state.SetIterationTime(run.cpuSeconds - run.waitCpuSeconds);
    }
    Report(state, run);
    std::error_code ec;
    fs::remove_all(cache, ec);
}

void BM_ColdStartToFirstPlayableFrame(benchmark::State& state) {
    MeasureFreshStarts(state, false);
}
BENCHMARK(BM_ColdStartToFirstPlayableFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WarmStartToFirstPlayableFrame(benchmark::State& state) {
    MeasureFreshStarts(state, true);
}
BENCHMARK(BM_WarmStartToFirstPlayableFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Later starts in the same process (art already in memory): the scenes' own building and the library.
void BM_RepeatedStartInOneProcess(benchmark::State& state) {
    UsePackagedAssets();
    RunStartup();  // make the art
    StartupRun run;
    for (auto _ : state) {
        run = RunStartup();
        state.SetIterationTime(run.cpuSeconds - run.waitCpuSeconds);
    }
    Report(state, run);
    World::Get().Reset();
}
BENCHMARK(BM_RepeatedStartInOneProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the library load does per level, for the whole library: read the resource and parse it.
void BM_LoadAndParseLibrary(benchmark::State& state) {
    UsePackagedAssets();
    Resources::SetRoot("");
    int levels = 0;
    for (auto _ : state) {
        levels = 0;
        for (int n = 0;; ++n) {
            auto text = Resources::LoadText("Levels/" + Extension::ConvertToStt(n, 4));
            if (!text) break;
            auto parsed = LevelFile::Parse(*text, Extension::ConvertToStt(n, 4));
            benchmark::DoNotOptimize(parsed);
            ++levels;
        }
    }
    state.counters["levels"] = levels;
    state.SetItemsProcessed(state.iterations() * levels);
}
BENCHMARK(BM_LoadAndParseLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0) {
        UsePackagedAssets();
        ArtAssets::UseCache(argv[2]);
        const StartupRun run = RunStartup();
        std::printf("%d %d %.9f %.9f %.9f\n", run.frames, run.waitFrames, run.cpuSeconds, run.waitCpuSeconds,
                    run.wallSeconds);
        std::fflush(stdout);
        std::_Exit(0);  // the music may still be in the making: nothing to wait for
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
