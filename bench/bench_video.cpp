// Promotion video: decoding the shipped 144x256 clip end to end on the decoder's worker (pictures,
// scaling to RGBA and the sound track), and naming a cache file from a long address.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/VideoStream.h"
#include "services/promotion/VideoCache.h"

namespace {

const std::filesystem::path kClip =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "promo.mp4";

void BM_DecodeClip(benchmark::State& state) {
    int64_t pictures = 0;
    for (auto _ : state) {
        VideoStream::Options o;
        o.loop = false;
        o.bufferedFrames = 64;
        VideoStream stream(kClip.string(), o);
        VideoStream::Frame f;
        while (stream.WaitForFrames(1, std::chrono::seconds(10))) {
            if (!stream.TakeNextFrame(f)) break;
            ++pictures;
        }
    }
    state.counters["pictures/s"] = benchmark::Counter(double(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeClip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheName(benchmark::State& state) {
    const std::string url =
        "https://cdn.example/" + std::string(300, 'a') + "/promo%20clip.mp4?token=" + std::string(200, 'z');
    for (auto _ : state) benchmark::DoNotOptimize(Tovrin::CrossPromotion::VideoCache::FileName(url));
}
BENCHMARK(BM_CacheName);

}  // namespace

BENCHMARK_MAIN();
