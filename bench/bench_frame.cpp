// Frame costs: one loop step with 2,000 updating components and 200 running tweens (no drawing), the
// world draw-list pass for a board-sized scene, and whole drawn frames at 1080x1920 (software renderer,
// and the offscreen OpenGL renderer where it comes up).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/SortingGroup.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/WorldRenderer.h"

namespace {
class Spinner : public Component {
public:
    float angle = 0;
    void Update() override { angle += Time::deltaTime; }
};

std::shared_ptr<Texture> Picture(int w, int h) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(),
                      {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 200, 255});
    return Texture::FromPixels(w, h, std::move(px), "bench");
}

// About what the game board shows: a stretched background, 14 tubes of glass, mask and four bands
// (feathered along the glass), and a few more sprites: 1 + 14 * 4 + 3 = 60 sprites.
void BuildBoard() {
    auto* cam = GameObject::Create("camera")->AddComponent<Camera>();
    cam->orthographicSize = 9.6f;
    auto* bg = GameObject::Create("bg")->AddComponent<SpriteRenderer>();
    bg->sprite.texture = Picture(2, 64);
    bg->size = {10.8f, 19.2f};
    bg->sortingOrder = -100;
    const auto glassPicture = Picture(64, 256);
    for (int i = 0; i < 14; ++i) {
        GameObject* tube = GameObject::Create("tube");
        tube->transform().SetLocalPosition({-4.2f + (i % 7) * 1.4f, i < 7 ? 0.0f : -6.0f, 0});
        tube->AddComponent<SortingGroup>()->sortingOrder = i < 7 ? 3 : 12;
        auto* mask = tube->AddComponent<SpriteMask>();
        mask->polygon = {{-0.5f, -2}, {0.5f, -2}, {0.55f, 2}, {-0.55f, 2}};
        auto* glass = GameObject::Create("glass", tube)->AddComponent<SpriteRenderer>();
        glass->sprite.texture = glassPicture;
        glass->size = {1.2f, 4.2f};
        glass->color = Color(1, 1, 1, 0.4f);
        glass->sortingOrder = 5;
        for (int s = 0; s < 3; ++s) {
            auto* band = GameObject::Create("band", tube)->AddComponent<SpriteRenderer>();
            band->size = {7.1f, 1};
            band->pivot = {0.5f, 1};
            band->transform().SetLocalPosition({0, -1.0f + s, 0});
            band->color = Color::RGB8(60 + 60 * s, 200 - 50 * s, 90 + 40 * s);
            band->mask = mask;
            band->featherEdges = true;
        }
    }
    for (int i = 0; i < 3; ++i) {
        auto* sr = GameObject::Create("extra")->AddComponent<SpriteRenderer>();
        sr->transform().SetLocalPosition({-3.0f + 3 * i, 7, 0});
        sr->size = {2, 1};
        sr->color = Color(1, 1, 1, 0.8f);
    }
}

void BM_FrameUpdatesAndTweens(benchmark::State& state) {
    World::Get().Reset();
    Time::Reset();
    Time::fixedClock = true;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 2000; ++i) {
        GameObject* o = GameObject::Create("o");
        o->AddComponent<Spinner>();
        objects.push_back(o);
    }
    for (int i = 0; i < 200; ++i) Tween::Move(objects[i], {1000, 0, 0}, 1e6f).SetEase(Ease::InOutQuad);
    World::Get().Step();
    for (auto _ : state) World::Get().Step();
    state.counters["tweens"] = Tween::ActiveCount();
    World::Get().Reset();
}
BENCHMARK(BM_FrameUpdatesAndTweens)->Unit(benchmark::kMicrosecond);

void BM_WorldDrawList(benchmark::State& state) {
    World::Get().Reset();
    Screen::SetResolution(1080, 1920, false);
    BuildBoard();
    DrawList list;
    for (auto _ : state) {
        list.Clear();
        WorldRenderer::Draw(list);
        benchmark::DoNotOptimize(list.vertexCount());
    }
    state.counters["vertices"] = static_cast<double>(list.vertexCount());
    World::Get().Reset();
}
BENCHMARK(BM_WorldDrawList)->Unit(benchmark::kMicrosecond);

// `changed`: every frame is drawn as if something had moved; otherwise the frame is the same as the one
// on the screen and is skipped after its draw list is built (a board at rest).
void DrawnFrames(benchmark::State& state, bool software, bool changed = true) {
    World::Get().Reset();
    AppOptions o;
    o.headless = true;
    o.software = software;
    if (!App::Init(o) || (!software && Renderer::backend() != Renderer::Backend::Offscreen)) {
        state.SkipWithError("renderer not available");
        App::Shutdown();
        return;
    }
    BuildBoard();
    App::DrawFrame();  // uploads and, on OpenGL, shader compilation happen once, outside the timing
    const int drawnBefore = App::drawnFrames();
    for (auto _ : state) {
        if (changed) App::Redraw();
        App::DrawFrame();
    }
    state.counters["drawn"] =
        benchmark::Counter(App::drawnFrames() - drawnBefore, benchmark::Counter::kAvgIterations);
    World::Get().Reset();
    App::Shutdown();
}
void BM_DrawFrameSoftware(benchmark::State& state) {
    DrawnFrames(state, true);
}
void BM_DrawFrameOffscreenGL(benchmark::State& state) {
    DrawnFrames(state, false);
}
void BM_UnchangedFrameSoftware(benchmark::State& state) {
    DrawnFrames(state, true, false);
}
BENCHMARK(BM_DrawFrameSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrameOffscreenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedFrameSoftware)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
