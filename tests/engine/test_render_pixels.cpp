// Software-renderer pixels: tint and alpha, masks, feathered borders, texture uploads, and screenshots
// that come out byte-identical from run to run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/ConvexClip.h"
#include "engine/GameObject.h"
#include "engine/ImageCodec.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "harness/TestFiles.h"

namespace {
// A small portrait target keeps the software renderer quick; 20 pixels per world unit.
constexpr int kW = 216, kH = 384;

class RenderPixels : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(App::InitHeadlessForTests(kW, kH));
        ASSERT_EQ(Renderer::backend(), Renderer::Backend::Software);
        camera_ = GameObject::Create("camera")->AddComponent<Camera>();
        camera_->orthographicSize = 9.6f;
        camera_->backgroundColor = Color(0, 0, 0, 1);
    }
    void TearDown() override {
        EngineTest::TearDown();
        App::Shutdown();
        Screen::SetResolution(1080, 1920, false);
    }
    // Draws one frame and reads it back.
    void Render() {
        App::DrawFrame();
        ASSERT_TRUE(Renderer::ReadPixels(pixels_, w_, h_));
        ASSERT_EQ(w_, kW);
        ASSERT_EQ(h_, kH);
    }
    const uint8_t* At(Vec2 world) const {
        const Vec2 s = camera_->WorldToScreen(world);
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        return &pixels_[(static_cast<size_t>(y) * w_ + x) * 4];
    }
    static std::shared_ptr<Texture> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        std::vector<uint8_t> px;
        for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
        return Texture::FromPixels(w, h, std::move(px), "solid");
    }
    static SpriteRenderer* Quad(Vec2 at, Vec2 size, Color color, std::shared_ptr<Texture> tex = nullptr) {
        auto* sr = GameObject::Create("quad")->AddComponent<SpriteRenderer>();
        sr->transform().SetLocalPosition({at.x, at.y, 0});
        sr->size = size;
        sr->color = color;
        sr->sprite.texture = std::move(tex);
        return sr;
    }
    Camera* camera_ = nullptr;
    std::vector<uint8_t> pixels_;
    int w_ = 0, h_ = 0;
};

void ExpectRGB(const uint8_t* p, int r, int g, int b, const char* what) {
    EXPECT_NEAR(p[0], r, 2) << what;
    EXPECT_NEAR(p[1], g, 2) << what;
    EXPECT_NEAR(p[2], b, 2) << what;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST_F(RenderPixels, TintAndAlphaBlendOverTheBackground) {
    Quad({-2, 0}, {2, 2}, Color(1, 0, 0, 0.5f), Solid(4, 4, 255, 255, 255));  // white picture tinted red
    Quad({2, 0}, {2, 2}, Color(0, 1, 0, 0.5f));                               // plain colour
    Quad({0, 4}, {2, 2}, Color(1, 1, 1, 1), Solid(4, 4, 0, 0, 255, 128));     // the picture's own alpha
    camera_->backgroundColor = Color(0, 0, 0, 1);
    Render();
    ExpectRGB(At({-2, 0}), 128, 0, 0, "tinted texture");
    ExpectRGB(At({2, 0}), 0, 128, 0, "solid quad");
    ExpectRGB(At({0, 4}), 0, 0, 128, "texture alpha");
    ExpectRGB(At({0, -4}), 0, 0, 0, "background");
    camera_->backgroundColor = Color::RGB8(40, 80, 120);
    Render();
    ExpectRGB(At({2, 0}), 20, 168, 60, "over a coloured background");
    ExpectRGB(At({0, -4}), 40, 80, 120, "coloured background");
}

TEST_F(RenderPixels, MaskedSpriteDrawsNothingOutsideTheMask) {
    GameObject* tube = GameObject::Create("tube");
    tube->transform().SetLocalPosition({1, -1, 0});
    tube->transform().SetLocalRotation(25);  // a pouring tube: the bands stay level, the glass turns
    auto* mask = tube->AddComponent<SpriteMask>();
    mask->polygon = {{-1, -3}, {1, -3}, {1.2f, 3}, {-1.2f, 3}};
    SpriteRenderer* band = Quad({1, -1}, {7.1f, 2.5f}, Color(0, 1, 0, 1));
    band->pivot = {0.5f, 1};  // hangs down from its surface
    band->mask = mask;
    Render();
    const std::vector<Vec2>& poly = mask->WorldPolygon();
    std::vector<Vec2> screenPoly;
    for (Vec2 p : poly) screenPoly.push_back(camera_->WorldToScreen(p));
    int inside = 0;
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const uint8_t* p = &pixels_[(static_cast<size_t>(y) * w_ + x) * 4];
            if (p[1] == 0) continue;
            // Every lit pixel's centre lies inside the glass (one pixel of rasteriser slack).
            const Vec2 c{x + 0.5f, y + 0.5f};
            bool near = ConvexClip::Contains(screenPoly, c);
            for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
                near = near || ConvexClip::Contains(screenPoly, c + d);
            EXPECT_TRUE(near) << "lit pixel outside the mask at " << x << "," << y;
            if (!near) return;
            ++inside;
        }
    }
    EXPECT_GT(inside, 500);
    ExpectRGB(At({1, -1.5f}), 0, 255, 0, "inside the glass below the surface");
    ExpectRGB(At({1, 0}), 0, 0, 0, "above the surface");
    ExpectRGB(At({4, -2}), 0, 0, 0, "band outside the glass");

    // No mask available (switched off): the band shows nowhere.
    mask->SetEnabled(false);
    Render();
    ExpectRGB(At({1, -1.5f}), 0, 0, 0, "mask disabled");
}

TEST_F(RenderPixels, FeatherFadesOnlyTheMaskBorderNotTheBandEdges) {
    auto* mask = GameObject::Create("glass")->AddComponent<SpriteMask>();
    mask->polygon = SpriteMask::Box({2, 6});
    std::vector<SpriteRenderer*> bands;
    for (int i = 0; i < 2; ++i) {
        SpriteRenderer* b = Quad({0, 1.0f - i}, {7.1f, 1}, Color(1, 1, 1, 1));
        b->pivot = {0.5f, 1};
        b->mask = mask;
        b->featherEdges = true;
        b->featherWidth = 2;
        bands.push_back(b);
    }
    App::DrawFrame();
    const DrawBatch& batch = App::drawList().batches().at(0);
    ASSERT_EQ(batch.vertices.size(), 16u);  // per band: 4 corners + 4 ring points (sides only)
    ASSERT_EQ(batch.indices.size(), 36u);   // per band: 2 fan triangles + 2 side strips of 2
    for (int band = 0; band < 2; ++band) {
        for (int i = 4; i < 8; ++i) {
            const DrawVertex& ring = batch.vertices[band * 8 + i];
            const DrawVertex& inner = batch.vertices[band * 8 + i - 4];
            EXPECT_EQ(ring.color.a, 0);
            EXPECT_NEAR(ring.pos.y, inner.pos.y, 1e-3f) << "ring leaves the band's horizontal edges alone";
            EXPECT_NEAR(std::fabs(ring.pos.x - inner.pos.x), 2, 1e-3f);
        }
        for (const DrawVertex& v : batch.vertices) {
            EXPECT_GE(v.uv.x, 0);
            EXPECT_LE(v.uv.x, 1);
            EXPECT_GE(v.uv.y, 0);
            EXPECT_LE(v.uv.y, 1);
        }
    }
    Render();
    // Where the two bands meet there is no darker seam; at the glass wall the fade shows.
    ExpectRGB(At({0, 0}), 255, 255, 255, "between the bands");
    ExpectRGB(At({0, 0.05f}), 255, 255, 255, "just above the seam");
    const Vec2 wall = camera_->WorldToScreen({1, 0.5f});
    const uint8_t* outside = &pixels_[(static_cast<size_t>(wall.y) * w_ + static_cast<int>(wall.x) + 1) * 4];
    EXPECT_GT(outside[0], 20);
    EXPECT_LT(outside[0], 235);
}

TEST_F(RenderPixels, TexturesUploadOnceAndAgainWhenTheirPixelsChange) {
    auto tex = Solid(2, 2, 255, 0, 0);
    Quad({0, 0}, {4, 4}, Color::White(), tex);
    Quad({0, 5}, {2, 2}, Color::White(), tex);
    const int before = Renderer::uploadCount();
    Render();
    Render();
    EXPECT_EQ(Renderer::uploadCount(), before + 1);
    ExpectRGB(At({0, 0}), 255, 0, 0, "first upload");
    tex->SetPixels(2, 2, std::vector<uint8_t>(16, 255));
    Render();
    EXPECT_EQ(Renderer::uploadCount(), before + 2);
    ExpectRGB(At({0, 0}), 255, 255, 255, "changed pixels");
    // A new renderer (resolution change headless) uploads again instead of using freed memory.
    Screen::SetResolution(kW, kH + 10, false);
    EXPECT_EQ(Screen::height(), kH + 10);
    App::DrawFrame();
    EXPECT_GE(Renderer::uploadCount(), 1);
    Screen::SetResolution(kW, kH, false);
}

TEST_F(RenderPixels, ADeferredTextureIsMadeWhenFirstDrawnAndOnlyThen) {
    int made = 0;
    auto tex = Texture::Deferred(
        2, 2,
        [&made] {
            ++made;
            return std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        },
        "deferred");
    EXPECT_EQ(tex->width(), 2) << "its size is known before it is made";
    EXPECT_FALSE(tex->pixelsMade());
    auto* quad = Quad({0, 0}, {4, 4}, Color::White(), tex);
    quad->SetEnabled(false);
    Render();
    EXPECT_EQ(made, 0) << "not drawn, not made";
    quad->SetEnabled(true);
    Render();
    EXPECT_EQ(made, 1);
    ExpectRGB(At({0, 0}), 0, 0, 255, "drawn with what it made");
    quad->color = Color(1, 1, 1, 0.5f);
    Render();
    EXPECT_EQ(made, 1) << "made once";

    // Pixels that can be made again are let go once the renderer has them, and made again when read.
    int remade = 0;
    auto kept = Solid(2, 2, 0, 255, 0);
    kept->SetRemake([&remade] {
        ++remade;
        return std::vector<uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    });
    Quad({0, 5}, {2, 2}, Color::White(), kept);
    Render();
    EXPECT_FALSE(kept->pixelsMade()) << "let go after the upload";
    ExpectRGB(At({0, 5}), 0, 255, 0, "drawn from the upload");
    // The software rasteriser keeps its copy across targets (a resize uploads nothing again); whatever
    // reads the pixels later gets them made again.
    Screen::SetResolution(kW, kH + 10, false);
    App::DrawFrame();
    EXPECT_EQ(remade, 0) << "a new target draws from the copy it has";
    EXPECT_EQ(kept->pixels()[1], 255);
    EXPECT_EQ(remade, 1);
    Screen::SetResolution(kW, kH, false);
    Render();
    ExpectRGB(At({0, 5}), 0, 255, 0, "the same picture on the next renderer");

    // A maker that returns the wrong amount cannot make the renderer read past the pixels.
    auto shortOne = Texture::Deferred(
        4, 4, [] { return std::vector<uint8_t>(3, 255); }, "short");
    EXPECT_EQ(shortOne->pixels().size(), 4u * 4u * 4u);
}

// A picture made ahead of being shown is handed to the renderer at once: it lets its pixels go (they can
// be made again) and is drawn later from what the renderer holds. One not made yet is left alone.
TEST_F(RenderPixels, ATextureUploadedAheadLetsItsPixelsGoAndDrawsTheSame) {
    const std::vector<uint8_t> blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    int remade = 0;
    auto ahead = Solid(2, 2, 0, 0, 255);
    ahead->SetRemake([&] {
        ++remade;
        return blue;
    });
    const int uploads = Renderer::uploadCount();
    Renderer::UploadAhead(ahead);
    EXPECT_EQ(Renderer::uploadCount(), uploads + 1);
    EXPECT_FALSE(ahead->pixelsMade()) << "let go once the renderer holds them";
    Quad({0, 0}, {4, 4}, Color::White(), ahead);
    Render();
    EXPECT_EQ(Renderer::uploadCount(), uploads + 1) << "drawn from what was handed over";
    EXPECT_EQ(remade, 0);
    ExpectRGB(At({0, 0}), 0, 0, 255, "drawn as handed over");

    int made = 0;
    auto later = Texture::Deferred(
        2, 2,
        [&] {
            ++made;
            return blue;
        },
        "deferred");
    Renderer::UploadAhead(later);
    Renderer::UploadAhead(nullptr);
    EXPECT_EQ(made, 0) << "a picture not made yet is not made by it";
    EXPECT_EQ(Renderer::uploadCount(), uploads + 1);
}

// A picture no frame has drawn for a while is let go by the software renderer (its texture gives its
// pixels again), and drawn again it looks the same; a picture drawn all along is kept.
TEST_F(RenderPixels, APictureLeftUndrawnIsLetGoAndDrawnAgainTheSame) {
    int remade = 0;
    auto resting = Solid(2, 2, 40, 200, 90);
    resting->SetRemake([&remade] {
        ++remade;
        std::vector<uint8_t> px;
        for (int i = 0; i < 4; ++i) px.insert(px.end(), {40, 200, 90, 255});
        return px;
    });
    auto* quad = Quad({0, 0}, {4, 4}, Color::White(), resting);
    auto* shown = Quad({0, 5}, {2, 2}, Color::White(), Solid(2, 2, 200, 30, 30));
    Render();
    const std::vector<uint8_t> first = pixels_;
    const int uploads = Renderer::uploadCount();
    EXPECT_EQ(remade, 0);

    quad->SetEnabled(false);
    for (int step = 1; step <= 12; ++step) {  // three seconds with the picture hidden
        Time::unscaledTime = step * 0.25;
        shown->color = Color(1, 1, 1, step % 2 ? 0.9f : 1.0f);  // something changes: the frame is drawn
        Render();
    }
    EXPECT_EQ(Renderer::uploadCount(), uploads) << "the picture drawn all along is kept";
    quad->SetEnabled(true);
    shown->color = Color::White();
    Render();
    EXPECT_EQ(remade, 1) << "the hidden picture was let go and its pixels made again";
    EXPECT_EQ(Renderer::uploadCount(), uploads + 1);
    EXPECT_EQ(pixels_, first) << "and it looks as it did";
}

// When a new scene takes over, the pictures only the scene before drew (the start screen's logo) are let
// go once the new scene's first frame is drawn, not two seconds later; one both scenes draw is kept.
TEST_F(RenderPixels, ANewSceneLetsGoOfWhatOnlyTheSceneBeforeDrew) {
    App::InstallFrameHooks();
    const auto gone = Solid(2, 2, 40, 200, 90), kept = Solid(2, 2, 200, 30, 30);
    auto camera = [] {
        auto* cam = GameObject::Create("camera")->AddComponent<Camera>();
        cam->orthographicSize = 9.6f;
        cam->backgroundColor = Color(0, 0, 0, 1);
    };
    SceneManager::Register(71, "before", [&] {
        camera();
        Quad({0, 0}, {4, 4}, Color::White(), gone);
        Quad({0, 5}, {2, 2}, Color::White(), kept);
    });
    SceneManager::Register(72, "after", [&] {
        camera();
        Quad({0, 5}, {2, 2}, Color::White(), kept);
    });
    SceneManager::LoadScene(71);
    Frames(3);
    ASSERT_NE(gone->native, nullptr);
    ASSERT_NE(kept->native, nullptr);
    const int uploads = Renderer::uploadCount();
    SceneManager::LoadScene(72);
    Frames(3);  // a twentieth of a second on the fixed clock
    EXPECT_EQ(gone->native, nullptr) << "let go once the new scene was drawn";
    EXPECT_NE(kept->native, nullptr);
    EXPECT_EQ(Renderer::uploadCount(), uploads) << "the picture both scenes draw is not made again";
    // Left undrawn for a frame within a scene, a picture stays.
    auto* quad = Quad({0, -5}, {2, 2}, Color::White(), gone);
    Frames(2);
    ASSERT_NE(gone->native, nullptr);
    quad->SetEnabled(false);
    Frames(3);
    EXPECT_NE(gone->native, nullptr);
}

TEST_F(RenderPixels, ScreenshotsOfTheSameSceneAreByteIdentical) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("decant-render-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto shoot = [&](const std::string& name) {
        World::Get().Reset();
        App::Shutdown();
        EXPECT_TRUE(App::InitHeadlessForTests(kW, kH));
        Random::Seed(7);
        auto* cam = GameObject::Create("camera")->AddComponent<Camera>();
        cam->orthographicSize = 9.6f;
        cam->backgroundColor = Color::RGB8(30, 40, 70);
        auto* mask = GameObject::Create("glass")->AddComponent<SpriteMask>();
        mask->polygon = SpriteMask::Box({2, 5});
        mask->transform().SetLocalRotation(30);
        SpriteRenderer* band = Quad({0, 0}, {7.1f, 2}, Color::RGB8(230, 60, 90));
        band->pivot = {0.5f, 1};
        band->mask = mask;
        band->featherEdges = true;
        Quad({0, 5}, {3, 1}, Color(1, 1, 1, 0.7f), Solid(8, 8, 200, 220, 255));
        auto* ps = GameObject::Create("sparks")->AddComponent<ParticleSystem>();
        ps->burstCount = 40;
        ps->colors = {Color::RGB8(255, 220, 80), Color::RGB8(120, 255, 160)};
        ps->Play();
        World::Get().StepFrames(10);
        const std::string path = (dir / name).string();
        App::RequestScreenshot(path);
        App::DrawFrame();
        return ReadAll(path);
    };
    const std::string first = shoot("a.png");
    const std::string second = shoot("b.png");
    ASSERT_GT(first.size(), 8u);
    EXPECT_EQ(first.substr(1, 3), "PNG");
    EXPECT_TRUE(first == second) << "two software runs differ";
    std::filesystem::remove_all(dir);
}

// Screenshots are written by the picture module: without it a screenshot fails with the reason and
// writes nothing, and once the module is found again the next one is written.
TEST_F(RenderPixels, WithoutThePictureModuleAScreenshotFailsWithTheReason) {
    const std::filesystem::path dir = testfiles::FreshFolder("decant_shot_", "nomodule");
    const std::string path = (dir / "x.png").string();
    ImageCodec::LookForModuleIn({dir.string()});
    Log::StartCapture();
    EXPECT_FALSE(Renderer::Screenshot(path));
    EXPECT_TRUE(
        Log::Contains("screenshot: could not write " + path + " (the picture module cannot be loaded"));
    EXPECT_TRUE(Log::Contains("libdecant_image.so"));
    Log::StopCapture();
    EXPECT_FALSE(std::filesystem::exists(path));
    ImageCodec::LookForModuleIn({});
    EXPECT_TRUE(Renderer::Screenshot(path));
    EXPECT_EQ(ReadAll(path).substr(1, 3), "PNG");
    std::filesystem::remove_all(dir);
}

TEST_F(RenderPixels, ScreenshotToAnUnwritablePathFailsWithALogLine) {
    Log::StartCapture();
    EXPECT_FALSE(Renderer::Screenshot("/nonexistent-folder/x.png"));
    EXPECT_TRUE(Log::Contains("screenshot: could not write /nonexistent-folder/x.png"));
    Log::StopCapture();
}
