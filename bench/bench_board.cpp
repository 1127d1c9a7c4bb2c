// What one frame of play costs on a full board: 15 tubes with three pours held mid-tilt (streams out,
// water tilted, receivers filling), without drawing and drawn by the software renderer at 1080x1920;
// and the parts on their own: the water step of every tube and the layout.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/App.h"
#include "engine/AudioMixer.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "play/GamePlay.h"
#include "scenes/BoardScene.h"
#include "tubes/Tube.h"

namespace {
constexpr int N = -1;

LevelData FullBoard() {
    // Twelve mixed tubes, two empty ones and one with room over red; tubes 0, 1 and 2 each have a pour.
    const int slots[15][4] = {
        {0, 1, 2, 3},   {4, 5, 6, 7},     {0, 9, 10, 11}, {12, 13, 0, 1}, {2, 3, 4, 5},
        {6, 7, 8, 9},   {10, 11, 12, 13}, {0, 1, 2, 3},   {4, 5, 6, 7},   {8, 9, 10, 11},
        {12, 13, 8, 1}, {2, 3, 4, 5},     {N, N, N, N},   {N, N, N, N},   {N, N, 0, 6},
    };
    LevelData level;
    level.tubeCount = 15;
    for (int t = 0; t < 15; ++t)
        for (int s = 0; s < 4; ++s)
            if (slots[t][s] >= 0) level.ballDatas.push_back({slots[t][s], {t, s}});
    return level;
}

GamePlay* Board() {
    static GamePlay* play = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        Log::SetQuiet(true);
        if (!App::InitHeadlessForTests(1080, 1920)) std::abort();
        AudioMixer::Init(false);
        Time::fixedClock = true;
        BuildBoard(FullBoard());
        World& world = World::Get();
        world.StepFrames(2);
        GamePlay* p = GamePlay::instance();
        const int pours[3][2] = {{0, 12}, {1, 13}, {2, 14}};
        for (const auto& pour : pours) {
            p->UseTube(p->tubes[pour[0]]);
            world.StepFrames(16);
            p->UseTube(p->tubes[pour[1]]);
            world.StepFrames(2);
        }
        // Hold every pour in its tilt: time stands still, every per-frame step still runs.
        for (int i = 0; i < 240; ++i) {
            bool allPouring = true;
            for (int g = 0; g < 3; ++g) allPouring &= p->tubes[g]->waterLine->enabled();
            if (allPouring) break;
            world.StepFrames(1);
        }
        Time::timeScale = 0;
        return p;
    }();
    return play;
}

void BM_BoardFrame(benchmark::State& state) {
    Board();
    World& world = World::Get();
    const auto draw = world.drawPhase;
    world.drawPhase = nullptr;
    for (auto _ : state) world.Step(1.0 / 60.0);
    world.drawPhase = draw;
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond);

void BM_BoardFrameSoftware1080x1920(benchmark::State& state) {
    Board();
    World& world = World::Get();
    for (auto _ : state) {
        App::Redraw();  // the pours are held still: draw every frame as a moving board would
        world.Step(1.0 / 60.0);
    }
}
BENCHMARK(BM_BoardFrameSoftware1080x1920)->Unit(benchmark::kMillisecond);

// The yardstick of the drawn frame: one copy of a 1080x1920 frame of 32-bit pixels, in the same run.
void BM_MemcpyFrame1080x1920(benchmark::State& state) {
    std::vector<uint32_t> from(1080 * 1920, 0xff336699u), to(1080 * 1920);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame1080x1920)->Unit(benchmark::kMillisecond);

void BM_WaterStep15Tubes(benchmark::State& state) {
    GamePlay* play = Board();
    for (auto _ : state) {
        for (Tube* t : play->tubes) {
            t->waterBehaves();
            t->updateWave();
        }
    }
}
BENCHMARK(BM_WaterStep15Tubes)->Unit(benchmark::kMicrosecond);

void BM_Layout15Tubes(benchmark::State& state) {
    GamePlay* play = Board();
    for (auto _ : state) play->calculateSpace();
}
BENCHMARK(BM_Layout15Tubes)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
