// The app loop headless: a clear refusal without a display, frames and the last frame's screenshot,
// Quit, and SDL events turned into the pointer and keys that Input hands to the game.
// The event pump is the engine's SDL boundary, so this test speaks SDL to it directly.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "EngineFixture.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/World.h"

namespace {
// Runs the app loop without a display and checks what comes out of it: frame and draw counts, a
// screenshot on disk, pixels read back, and Input state built from SDL events. Tests start the app
// through App::Init or App::InitHeadlessForTests, then advance it with App::Run, by stepping
// World, or by pumping events by hand. App, Input and Screen are static state shared between
// tests, so TearDown runs the base teardown, shuts the app down, clears input and restores the
// 1080 x 1920 screen.
class AppLoop : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        App::Shutdown();
        Input::ResetAll();
        Screen::SetResolution(1080, 1920, false);
    }
};

// Sets environment variables for one test and puts the old values back.
class EnvOverride {
public:
    // A null value unsets the variable. The old value is copied into a string because the pointer
    // from getenv may stop being valid once the environment changes; nullopt records that the
    // variable was not set, which differs from being set to an empty value.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvOverride() {
        // Undoing in reverse order matters when one name is set twice: after A, B, C it goes back
        // to B and then to A, the value from before the first Set.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class QuitAfter : public Component {
public:
    int frames = 0;
    int limit = 2;
    void Update() override {
        // Testing for equality calls Quit once, in the Update that reaches the limit. The counter
        // keeps rising afterwards, so a loop that ran on past Quit would show up as a higher
        // count.
        if (++frames == limit) App::Quit();
    }
};

// Fills the button member of the event union, so type must be a button press or release.
// SDL_PushEvent copies the event into its queue, so the local may go out of scope.
void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
}
}  // namespace

TEST_F(AppLoop, WithoutADisplayInitRefusesWithOneClearLine) {
    // Its destructor puts the variables back even when the ASSERT below leaves the test early.
    EnvOverride env;
    env.Set("SDL_VIDEODRIVER", nullptr);
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("DECANT_SOFTWARE", nullptr);
    Log::StartCapture();
    EXPECT_FALSE(App::Init(AppOptions{}));
    Log::StopCapture();
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_NE(
        Log::Captured()[0].find("No display found (DISPLAY/WAYLAND_DISPLAY unset). Run with --headless"),
        std::string::npos);
    EXPECT_FALSE(App::initialized());
}

TEST_F(AppLoop, RunsTheRequestedFramesAndSavesTheLastOne) {
    // The process id keeps test processes running side by side from sharing a file. Any leftover
    // is removed before the run, so the existence check can only be met by this run's screenshot.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("decant-app-shot-" + std::to_string(getpid()) + ".png"))
            .string();
    std::filesystem::remove(path);
    AppOptions o;
    o.headless = true;
    o.software = true;
    o.width = 108;
    o.height = 192;
    o.frames = 3;
    o.screenshot = path;
    Log::StartCapture();
    ASSERT_TRUE(App::Init(o));
    EXPECT_TRUE(Log::Contains("renderer: software"));
    EXPECT_TRUE(Time::fixedClock);
    EXPECT_EQ(Screen::width(), 108);
    EXPECT_EQ(Screen::height(), 192);
    GameObject::Create("camera")->AddComponent<Camera>()->backgroundColor = Color(1, 0, 0, 1);
    const int before = Time::frameCount;
    EXPECT_EQ(App::Run(), 0);
    Log::StopCapture();
    EXPECT_EQ(Time::frameCount - before, 3);
    EXPECT_EQ(App::frameIndex(), 3);
    EXPECT_TRUE(Log::Contains("screenshot: " + path));
    ASSERT_TRUE(std::filesystem::exists(path));
    // The PNG signature, header chunk and end chunk take 8 + 25 + 12 = 45 bytes, so a file holding
    // just those would fail.
    EXPECT_GT(std::filesystem::file_size(path), 50u);
    std::filesystem::remove(path);
}

// A frame that would draw what the screen already shows is skipped; any change draws in its own frame,
// and the picture on the screen is always the latest one.
TEST_F(AppLoop, UnchangedFramesAreNotDrawnAgainAndTheFirstChangeIs) {
    AppOptions o;
    o.headless = true;
    o.software = true;
    o.width = 108;
    o.height = 192;
    ASSERT_TRUE(App::Init(o));
    auto* camera = GameObject::Create("camera")->AddComponent<Camera>();
    // This is half the view height: 19.2 units over 192 pixels gives 10 pixels per unit. The 2 x 2
    // sprite therefore covers 20 x 20 pixels at the centre, and moving it to x = 4 shifts it 40
    // pixels, clear of the pixel that is sampled.
    camera->orthographicSize = 9.6f;
    auto texture = Texture::FromPixels(2, 2, std::vector<uint8_t>(16, 255), "white");
    auto* sprite = GameObject::Create("sprite")->AddComponent<SpriteRenderer>();
    sprite->sprite.texture = texture;
    sprite->size = {2, 2};
    auto pixelAtCentre = [] {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(Renderer::ReadPixels(rgba, w, h));
        // Rows are packed at four bytes per pixel, so for 108 x 192 the centre is (96 * 108 + 54)
        // * 4 = 41688.
        const size_t i = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
        return std::array<uint8_t, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    // The first step draws the starting scene, so the "nothing" case begins from a picture that is
    // already up to date.
    World::Get().StepFrames(1);
    const int first = App::drawnFrames();
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::array<uint8_t, 3> centre;  // what the screen shows afterwards
    };
    // The scene is not reset between cases, so their order matters. The clear colour changes while
    // the sprite is away and the centre shows it; the sprite then returns still green from the
    // earlier tint.
    const std::vector<Case> cases = {
        {"nothing", [] {}, {255, 255, 255}},
        {"a tint", [&] { sprite->color = Color(0, 1, 0, 1); }, {0, 255, 0}},
        {"a move away",
         [&] {
             sprite->transform().SetLocalPosition({4, 0, 0});
         },
         {0, 0, 0}},
        {"the clear colour", [&] { camera->backgroundColor = Color(0, 0, 1, 1); }, {0, 0, 255}},
        {"a move back",
         [&] {
             sprite->transform().SetLocalPosition({0, 0, 0});
         },
         {0, 255, 0}},
        {"new pixels in the same texture",
         [&] {
             std::vector<uint8_t> red(16, 0);
             for (int i = 0; i < 4; ++i) red[i * 4] = red[i * 4 + 3] = 255;
             texture->SetPixels(2, 2, red);
             // The green tint is lifted so that the texture's own red shows.
             sprite->color = Color::White();
         },
         {255, 0, 0}},
    };
    int drawn = first;
    for (const Case& c : cases) {
        c.apply();
        World::Get().StepFrames(1);
        const bool changed = std::string(c.change) != "nothing";
        EXPECT_EQ(App::drawnFrames(), drawn + (changed ? 1 : 0)) << c.change << ": drawn in the same frame";
        drawn = App::drawnFrames();
        // The pixel is read after these idle steps, which also proves that skipped frames leave
        // the last picture in place.
        World::Get().StepFrames(3);
        EXPECT_EQ(App::drawnFrames(), drawn) << c.change << ": then nothing is drawn while nothing changes";
        EXPECT_EQ(pixelAtCentre(), c.centre) << c.change;
    }
    App::Redraw();
    World::Get().StepFrames(1);
    EXPECT_EQ(App::drawnFrames(), drawn + 1) << "a lost window draws again";
}

TEST_F(AppLoop, QuitEndsTheLoopAfterTheCurrentFrame) {
    ASSERT_TRUE(App::InitHeadlessForTests(108, 192));
    auto* q = GameObject::Create("quitter")->AddComponent<QuitAfter>();
    q->limit = 4;
    EXPECT_EQ(App::Run(), 0);
    // The frame that calls Quit is completed and counted, and no fifth one starts.
    EXPECT_EQ(q->frames, 4);
    EXPECT_EQ(App::frameIndex(), 4);
}

TEST_F(AppLoop, EventsBecomeThePointerAndKeysOfTheNextFrame) {
    ASSERT_TRUE(App::InitHeadlessForTests(108, 192));
    Input::ResetAll();
    // Drops events already waiting in SDL's queue, which would otherwise upset the exact event
    // counts below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    PushMouse(SDL_MOUSEBUTTONDOWN, 30, 40);
    PushKey(SDLK_r, false);
    PushKey(SDLK_r, true);  // a held key's repeats are not new presses
    ASSERT_TRUE(App::PumpEvents());
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(30, 40));
    EXPECT_TRUE(Input::GetKeyDown(Key::R));
    EXPECT_EQ(Input::keyEvents().size(), 1u);

    // A finger is the same single pointer, in logical pixels; a second finger is ignored.
    PushMouse(SDL_MOUSEBUTTONUP, 30, 40);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window: 0.5 * 108 = 54 and 0.25 * 192 = 48,
    // the position expected below.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    SDL_PushEvent(&f);
    f.tfinger.fingerId = 8;
    f.tfinger.x = 0.9f;
    SDL_PushEvent(&f);
    ASSERT_TRUE(App::PumpEvents());
    Input::BeginFrame();
    // The two events are the mouse release and the first finger's press, in the order pushed. The
    // press from the previous frame is no longer listed.
    ASSERT_EQ(Input::pointerEvents().size(), 2u);
    EXPECT_EQ(Input::pointerEvents()[1].phase, Input::Phase::Down);
    EXPECT_EQ(Input::pointerEvents()[1].position, Vec2(54, 48));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(App::PumpEvents());
}
