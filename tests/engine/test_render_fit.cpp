// The portrait game on screens of every shape: the logical screen is fitted whole and centred into the
// output (the same fit for a window and a headless target), and a background that covers the screen
// reaches every edge of the output, so no bar of the clear colour shows. Also the software rasteriser's
// watertight edges.
#include <map>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/SoftwareRaster.h"
#include "engine/SpriteRenderer.h"

namespace {
struct Shape {
    int w, h;        // the output in pixels
    int askW, askH;  // what the game asks for on it (the portrait design when squarer than 10:16)
};
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.w << "x" << s.h;
}

class RenderFit : public EngineTest, public ::testing::WithParamInterface<Shape> {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        App::Shutdown();
        Screen::SetResolution(1080, 1920, false);
    }
};

TEST_P(RenderFit, TheBackgroundFillsTheWholeOutputAroundTheGamesColumn) {
    const Shape s = GetParam();
    AppOptions o;
    o.headless = true;
    o.software = true;
    o.width = s.w;
    o.height = s.h;
    o.fixedSize = true;  // a screen of so many pixels, as --size makes
    ASSERT_TRUE(App::Init(o));
    Screen::SetResolution(s.askW, s.askH, false);
    const Renderer::Fit fit = Renderer::fit();
    // Fitted whole and centred, the same way a window of this size would be.
    const Renderer::Fit window = Renderer::FitInto(s.w, s.h, Screen::width(), Screen::height());
    EXPECT_FLOAT_EQ(fit.scale, window.scale);
    EXPECT_FLOAT_EQ(fit.x, window.x);
    EXPECT_FLOAT_EQ(fit.y, window.y);
    EXPECT_NEAR(Screen::width() * fit.scale + 2 * fit.x, s.w, 0.01);
    EXPECT_NEAR(Screen::height() * fit.scale + 2 * fit.y, s.h, 0.01);
    EXPECT_TRUE(fit.x < 0.01f || fit.y < 0.01f) << "one pair of edges touches the output";

    auto* camera = GameObject::Create("camera")->AddComponent<Camera>();
    camera->orthographicSize = 9.6f * Screen::height() / Screen::width() * 1080 / 1920;
    camera->backgroundColor = Color(1, 0, 0, 1);  // red would be a bar
    std::vector<uint8_t> green;
    for (int i = 0; i < 9 * 16; ++i) green.insert(green.end(), {0, 200, 0, 255});
    auto* bg = GameObject::Create("background")->AddComponent<SpriteRenderer>();
    bg->sprite.texture = Texture::FromPixels(9, 16, green, "background");
    bg->size = {10.8f, 10.8f * 16 / 9};
    bg->coverScreen = true;
    auto* tube = GameObject::Create("tube")->AddComponent<SpriteRenderer>();
    tube->size = {1, 4};
    tube->color = Color(0, 0, 1, 1);
    App::DrawFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::ReadPixels(px, w, h));
    ASSERT_EQ(w, s.w);
    ASSERT_EQ(h, s.h);
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}, {0, h / 2}, {w - 1, h / 2}}) {
        EXPECT_EQ(at(x, y)[0], 0) << "bar at " << x << "," << y;
        EXPECT_EQ(at(x, y)[1], 200) << "bar at " << x << "," << y;
    }
    // The game's own middle is where the fit puts it.
    EXPECT_EQ(at(w / 2, h / 2)[2], 255);

    // A panel's dimming over the whole screen (bleeding a little past it) dims all of the output.
    auto* canvas = GameObject::Create("canvas");
    canvas->AddComponent<Canvas>();
    auto* dim = GameObject::Create("dim", canvas);
    auto* rt = dim->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {8, 8};
    rt->anchoredPosition = {0, 0};
    dim->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    App::Redraw();
    App::DrawFrame();
    ASSERT_TRUE(Renderer::ReadPixels(px, w, h));
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {w - 1, h - 1}, {0, h / 2}, {w - 1, h / 2}})
        EXPECT_NEAR(at(x, y)[1], 100, 2) << "undimmed at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Shapes, RenderFit,
                         ::testing::Values(Shape{270, 480, 270, 480}, Shape{270, 630, 270, 630},
                                           Shape{480, 270, 1080, 1920}, Shape{630, 270, 1080, 1920},
                                           Shape{512, 384, 1080, 1920}, Shape{360, 480, 1080, 1920}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// Triangles that share an edge cover each pixel once: no gap, no pixel blended twice.
TEST(SoftwareRaster, TrianglesSharingAnEdgeCoverEveryPixelOnce) {
    constexpr int W = 64, H = 64;
    std::vector<uint32_t> px(W * H, 0xFF000000u);
    const SoftwareRaster::Target target{px.data(), W, H, W};
    DrawList list;
    const Color half(1, 1, 1, 0.5f);
    // A fan of thin slanted triangles about an off-grid centre.
    const Vec2 c{31.3f, 30.7f};
    std::vector<Vec2> ring;
    for (int i = 0; i < 37; ++i) {
        const float a = static_cast<float>(i) / 37.0f * 6.2831853f;
        ring.push_back({c.x + 60 * std::cos(a), c.y + 60 * std::sin(a)});
    }
    for (int i = 0; i < 37; ++i) {
        const DrawVertex v[3] = {
            {c, half, {0, 0}}, {ring[i], half, {0, 0}}, {ring[(i + 1) % 37], half, {0, 0}}};
        const int idx[3] = {0, 1, 2};
        list.Add(nullptr, v, 3, idx, 3);
    }
    SoftwareRaster::Draw(target, {0, 0, W, H}, {}, list, [](Texture*) { return nullptr; });
    for (int i = 0; i < W * H; ++i) ASSERT_EQ(px[i] & 0xFF, 128u) << "pixel " << i % W << "," << i / W;
}
}  // namespace

// Stretched pictures are kept scaled between frames; what is kept never outlives the picture's pixels or
// the place it was drawn at.
TEST(SoftwareRaster, KeptScaledPicturesFollowNewPixelsAndNewPlaces) {
    constexpr int W = 96, H = 96;
    std::vector<uint32_t> px(W * H, 0xFF000000u);
    const SoftwareRaster::Target target{px.data(), W, H, W};
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> p;
        for (int i = 0; i < 4; ++i) p.insert(p.end(), {r, g, b, 255});
        return p;
    };
    auto tex = Texture::FromPixels(2, 2, solid(255, 0, 0), "stretched");
    std::unique_ptr<SoftwareRaster::Picture> pic;
    uint64_t version = 0;
    auto picture = [&](Texture* t) {
        if (!pic || version != t->version()) {
            pic = SoftwareRaster::Picture::FromRGBA(t->width(), t->height(), t->pixels().data());
            version = t->version();
        }
        return pic.get();
    };
    auto draw = [&](float x0, float y0, float size) {
        std::fill(px.begin(), px.end(), 0xFF000000u);
        DrawList list;
        const Vec2 c[4] = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
        list.AddQuad(tex, c, Color::White());
        SoftwareRaster::Draw(target, {0, 0, W, H}, {}, list, picture);
    };
    draw(10, 10, 60);
    EXPECT_EQ(px[40 * W + 40], 0xFFFF0000u);
    draw(10, 10, 60);  // drawn from what was kept
    EXPECT_EQ(px[40 * W + 40], 0xFFFF0000u);
    tex->SetPixels(2, 2, solid(0, 0, 255));
    draw(10, 10, 60);
    EXPECT_EQ(px[40 * W + 40], 0xFF0000FFu) << "new pixels, not the kept ones";
    draw(30.5f, 20.25f, 60);
    EXPECT_EQ(px[75 * W + 85], 0xFF0000FFu) << "drawn at its new place";
    EXPECT_EQ(px[15 * W + 15], 0xFF000000u) << "nothing left at the old one";
}

// What is kept scaled is bounded over all pictures, the least recently drawn making room, and leaves
// with its picture: pictures let go while others keep drawing leave nothing behind, and every draw
// looks as it did the first time.
TEST(SoftwareRaster, KeptDrawsAreBoundedOverAllPicturesAndLeaveWithThem) {
    constexpr int W = 640, H = 640, kPictures = 40;
    std::vector<uint32_t> px(W * H, 0xFF000000u);
    const SoftwareRaster::Target target{px.data(), W, H, W};
    std::vector<std::shared_ptr<Texture>> textures;
    std::map<Texture*, std::unique_ptr<SoftwareRaster::Picture>> pictures;
    for (int k = 0; k < kPictures; ++k) {
        std::vector<uint8_t> p;
        for (int i = 0; i < 16; ++i)
            p.insert(p.end(), {static_cast<uint8_t>(k * 6), static_cast<uint8_t>(i * 16), 90, 255});
        textures.push_back(Texture::FromPixels(4, 4, std::move(p), "gradient"));
        pictures[textures.back().get()] =
            SoftwareRaster::Picture::FromRGBA(4, 4, textures.back()->pixels().data());
    }
    auto picture = [&](Texture* t) { return pictures.count(t) ? pictures[t].get() : nullptr; };
    // Picture k drawn 190 pixels square (kept: 36,100 pixels each, far more than the bound in all).
    auto draw = [&](int k) {
        std::fill(px.begin(), px.end(), 0xFF000000u);
        DrawList list;
        const float x = 10.25f + (k % 3) * 200, y = 10.5f + (k / 3 % 3) * 200;
        const Vec2 c[4] = {{x, y}, {x + 190, y}, {x + 190, y + 190}, {x, y + 190}};
        list.AddQuad(textures[static_cast<size_t>(k)], c, Color::White());
        SoftwareRaster::Draw(target, {0, 0, W, H}, {}, list, picture);
        return px;
    };
    std::vector<std::vector<uint32_t>> first;
    for (int k = 0; k < kPictures; ++k) {
        first.push_back(draw(k));
        ASSERT_LE(SoftwareRaster::keptPixels(), SoftwareRaster::kKeepScaledTotal) << k;
    }
    EXPECT_GT(SoftwareRaster::keptPixels(), 0u);
    for (int k = 0; k < kPictures; k += 2) pictures.erase(textures[static_cast<size_t>(k)].get());
    for (int round = 0; round < 2; ++round)
        for (int k = 1; k < kPictures; k += 2) ASSERT_EQ(draw(k), first[static_cast<size_t>(k)]) << k;
    pictures.clear();
    EXPECT_EQ(SoftwareRaster::keptPixels(), 0u) << "nothing kept outlives its picture";
}
