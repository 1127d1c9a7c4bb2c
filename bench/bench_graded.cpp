// The graded generator's speed: the whole shipped library (levels 2..2020, seed 2021) on every core,
// with the random generator over the same range as the reference measured in the same run, and single
// levels made alone on one thread (a low, a middle and the last peak).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "engine/Log.h"
#include "puzzle/GradedGenerator.h"
#include "tools/LevelGenerator.h"

namespace fs = std::filesystem;

namespace {

void BM_GradedLibrary(benchmark::State& state) {
    const GradedGenerator generator;
    int onTarget = 0, levels = 0;
    double slowest = 0, dealt = 0, measured = 0;
    std::vector<GradedGenerator::Level> made;
    for (auto _ : state) {
        made = generator.MakeAll(0);
        levels = static_cast<int>(made.size());
        onTarget = 0;
        slowest = dealt = measured = 0;
        for (const auto& l : made) {
            onTarget += l.onTarget;
            slowest = std::max(slowest, l.seconds);
            dealt += l.candidates;
            measured += l.measured;
        }
    }
    state.counters["levels"] = levels;
    state.counters["on_target"] = onTarget;
    state.counters["dealt"] = dealt;
    state.counters["measured"] = measured;
    state.counters["slowest_level_s"] = slowest;  // while every core was busy
    // The five slowest made again alone, on one thread with the machine otherwise as it was.
    std::sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    LevelSolver solver;
    Difficulty meter;
    double alone = 0;
    for (size_t k = 0; k < std::min<size_t>(5, made.size()); ++k)
        alone = std::max(alone, generator.Make(made[k].number, solver, meter).seconds);
    state.counters["slowest_alone_s"] = alone;
    state.counters["workers"] = std::max(1u, std::thread::hardware_concurrency());
}
BENCHMARK(BM_GradedLibrary)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The reference: the random generator (with its solver check) over the same levels, one thread.
void BM_RandomLibraryReference(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "decant_bench_graded_reference";
    Log::SetQuiet(true);
    for (auto _ : state) {
        LevelGenerator generator;
        generator.Begin(dir.string(), 2021);
        while (generator.Step()) {
        }
        if (!generator.finished()) state.SkipWithError("generation stopped early");
    }
    Log::SetQuiet(false);
    fs::remove_all(dir);
}
BENCHMARK(BM_RandomLibraryReference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_GradedLevel(benchmark::State& state) {
    const GradedGenerator generator;
    LevelSolver solver;
    Difficulty meter;
    GradedGenerator::Level level;
    for (auto _ : state) level = generator.Make(static_cast<int>(state.range(0)), solver, meter);
    state.counters["colors"] = level.colors;
    state.counters["dealt"] = level.candidates;
    state.counters["D"] = level.score;
    state.counters["target"] = level.target;
}
BENCHMARK(BM_GradedLevel)->Arg(10)->Arg(1009)->Arg(2019)->Arg(2020)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
