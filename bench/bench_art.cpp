// Start-up cost of the procedural art: every picture and clip is made when the game starts, so these
// figures are part of the time to the first frame.
#include <benchmark/benchmark.h>

#include "art/Backgrounds.h"
#include "art/Icons.h"
#include "art/Pictures.h"
#include "art/Sounds.h"
#include "art/TubeArt.h"
#include "art/UiArt.h"

// Only the loop body is timed, and the library picks how often it runs. DoNotOptimize makes the
// compiler treat a result as used, so the work can't be dropped as dead code; every benchmark here
// passes its results through it.
static void BM_TubeStyles(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TubeArt::MakeAll());
}
BENCHMARK(BM_TubeStyles)->Unit(benchmark::kMillisecond);

// What the shop makes the first time it opens: every tube style's tile and every background enlarged.
static void BM_ShopPictures(benchmark::State& state) {
    // Built before the loop, so making the three colours stays out of the timing.
    const std::vector<Color> bands = {{0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.7f, 0.3f, 1}, {0.3f, 0.4f, 0.9f, 1}};
    // One iteration covers both whole sets, so the reported time is for all tiles and backgrounds
    // together, not for one picture.
    for (auto _ : state) {
        for (int i = 0; i < TubeArt::StyleCount(); ++i)
            benchmark::DoNotOptimize(TubeArt::MakePreview(i, bands));
        // Each background is made afresh and then scaled to 2 * kWidth by 2 * kHeight, four times
        // the pixels of the base size, so the figure holds both costs.
        for (int i = 0; i < Backgrounds::Count(); ++i)
            benchmark::DoNotOptimize(
                Backgrounds::Make(i).image.Scaled(Backgrounds::kWidth * 2, Backgrounds::kHeight * 2));
    }
}
BENCHMARK(BM_ShopPictures)->Unit(benchmark::kMillisecond);

static void BM_Backgrounds(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Backgrounds::MakeAll());
}
BENCHMARK(BM_Backgrounds)->Unit(benchmark::kMillisecond);

static void BM_SmallPictures(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Pictures::WaterBand(true));
        benchmark::DoNotOptimize(Pictures::Stream());
        benchmark::DoNotOptimize(Pictures::Wave());
        benchmark::DoNotOptimize(Pictures::WaterDrop(96));
        benchmark::DoNotOptimize(Pictures::Hand(256));
        benchmark::DoNotOptimize(Pictures::Sparkle(64));
        benchmark::DoNotOptimize(Pictures::Logo(900, 640));
        // The cast takes every index below kCount as an icon, so IconKind has to number its icons
        // from 0 without gaps.
        for (int i = 0; i < Icons::kCount; ++i) {
            benchmark::DoNotOptimize(UiArt::IconButton(static_cast<IconKind>(i), 150, UiArt::Blue()));
        }
        benchmark::DoNotOptimize(UiArt::Panel(900, 1000, 60, Color(1, 1, 1, 1), Color(0.6f, 0.8f, 1, 1)));
    }
}
BENCHMARK(BM_SmallPictures)->Unit(benchmark::kMillisecond);

static void BM_Effects(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Sounds::MakeEffects());
}
BENCHMARK(BM_Effects)->Unit(benchmark::kMillisecond);

static void BM_Music(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Sounds::MakeMusicTracks());
}
BENCHMARK(BM_Music)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
