// Scene test harness: a fresh world per test, stepped on the fixed clock, with taps through the real input
// path.
#include "harness/SceneHarness.h"

#include <cmath>

#include "engine/App.h"
#include "engine/AudioMixer.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"

// Puts the engine's process-wide state back to a known start on construction and clears much of it
// again on destruction, so two harnesses must not be alive together. The constructor also hooks
// queue draining, input and audio into the world's frame. From then on nothing moves until frames
// are stepped: taps and keys are only queued, and the next stepped frame delivers them. StartGame
// and StepUntil rest on the same stepping.
SceneHarness::SceneHarness() : SceneHarness(Options{}) {}

SceneHarness::SceneHarness(const Options& options) : options_(options) {
    World& world = World::Get();
    world.Reset();
    SceneManager::ClearRegistry();
    Time::Reset();
    Time::fixedClock = true;
    Input::ResetAll();
    MainThread::Clear();
    Prefs::Close();  // in-memory store
    // Comes after Close, so that it empties the in-memory store and not preferences a previous
    // user had open.
    Prefs::DeleteAll();
    Random::Seed(options.seed);
    Screen::SetResolution(options.screenWidth, options.screenHeight, false);
    AudioMixer::Init(false);
    Log::SetQuiet(true);
    Log::StartCapture();
    // Answers posted from worker threads run here, on the thread that steps the frames, and so
    // only while a test keeps stepping.
    world.frameStartHooks.push_back([] { MainThread::Drain(); });
    world.inputPhase = [] {
        Input::BeginFrame();
        EventSystem::ProcessInput();
    };
    world.frameEndHooks.push_back(&AudioMixer::Step);
    if (options.draw) world.drawPhase = &App::DrawFrame;
}

// Preferences and the random seed are left as the test had them; the next constructor sets both
// again.
SceneHarness::~SceneHarness() {
    World::Get().Reset();
    SceneManager::ClearRegistry();
    Input::ResetAll();
    MainThread::Clear();
    Time::Reset();
    Log::StopCapture();
}

void SceneHarness::Build(const std::function<void()>& builder) {
    BuildScope scope;
    builder();
}

void SceneHarness::LoadScene(int scene) {
    SceneManager::LoadScene(scene);
}

void SceneHarness::Frames(int n) {
    World::Get().StepFrames(n);
}

void SceneHarness::Seconds(float seconds) {
    // The small subtraction keeps float error from adding a frame: 0.5 s gives 29.9999 and so 30
    // frames, while 0.51 s gives about 30.6 and so 31.
    Frames(static_cast<int>(std::ceil(seconds * 60.0f - 1e-4f)));
}

// Checks before each frame, so a condition that already holds costs no game time; with
// `maxSeconds` at 0 it is checked once and nothing is stepped.
bool SceneHarness::StepUntil(const std::function<bool()>& done, float maxSeconds) {
    const int limit = static_cast<int>(std::ceil(maxSeconds * 60.0f));
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        Frames(1);
    }
    // Catches a condition that the very last frame made true.
    return done();
}

void SceneHarness::TapScreen(Vec2 screenPx) {
    Input::QueuePointerDown(screenPx);
    Frames(1);
    Input::QueuePointerUp(screenPx);
    Frames(1);
}

void SceneHarness::QuickTapScreen(Vec2 screenPx) {
    Input::QueuePointerDown(screenPx);
    Input::QueuePointerUp(screenPx);
    Frames(1);
}

void SceneHarness::TapWorld(Vec2 world) {
    TapScreen(WorldToScreen(world));
}

void SceneHarness::PressKey(int key) {
    Input::QueueKeyDown(static_cast<Key>(key));
    Frames(1);
}

Vec2 SceneHarness::WorldToScreen(Vec2 world) {
    Camera* cam = Camera::main();
    // Without a main camera the point passes through unchanged, as if it were already in screen
    // pixels.
    return cam ? cam->WorldToScreen(world) : world;
}

const std::vector<std::string>& SceneHarness::LogLines() const {
    return Log::Captured();
}

bool SceneHarness::Logged(const std::string& fragment) const {
    return Log::Contains(fragment);
}

// Counts lines, not occurrences: a line holding the fragment twice adds one, and an empty fragment
// matches every line.
int SceneHarness::CountLogged(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : Log::Captured())
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

void SceneHarness::ClearLog() {
    Log::ClearCaptured();
}

bool SceneHarness::StartGame(float maxSeconds) {
    LoadScene(0);
    return StepUntil(
        [] {
            // Looked up again on each check, since either instance may not exist until some frames
            // after the load.
            GamePlay* play = GamePlay::instance();
            return play && !play->tubes.empty() && DataManager::instance() &&
                   !DataManager::instance()->loading();
        },
        maxSeconds);
}
