// App: SDL start-up and driver choice, the event pump feeding Input, the paced loop and the draw phase.
#include "engine/App.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <malloc.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/AudioMixer.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/WebStorage.h"
#include "engine/WindowPlacement.h"
#include "engine/World.h"
#include "engine/WorldRenderer.h"

// The UI layer of the engine owns input delivery and the canvas; the loop uses them when they are built.
#if __has_include("engine/Input.h")
#include "engine/Input.h"
#define DECANT_HAS_INPUT 1
#endif
#if __has_include("engine/EventSystem.h")
#include "engine/EventSystem.h"
#define DECANT_HAS_EVENT_SYSTEM 1
#endif
#if __has_include("engine/Canvas.h")
#include "engine/Canvas.h"
#define DECANT_HAS_CANVAS 1
#endif

namespace {
// The way out when there is no display, naming the program as it was started so the line can be run
// as written.
std::string NoWindowAdvice(const std::string& command) {
    std::string quoted = command;
    if (command.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") !=
        std::string::npos) {
        quoted = "'";
        for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
    }
    return "Run with --headless to play without a window, or start an X server (xvfb-run -a " + quoted + ").";
}

struct AppState {
    AppOptions options;
    bool initialized = false;
    bool quit = false;
    std::string videoDriver;  // the driver SDL's video subsystem runs on, empty when not started
    std::string pendingShot;
    bool shotFailed = false;
    int frame = 0;
    bool presented = false;  // a frame has reached the screen since Init
    DrawList list;
    // What is on the screen now: a frame that would draw exactly this again is not drawn.
    DrawList shown;
    std::vector<uint64_t> shownVersions;  // each batch's texture version when it was drawn
    Color shownClear{0, 0, 0, 1};
    int shownWidth = 0, shownHeight = 0;
    bool redraw = true;  // the window was exposed or resized, or nothing is shown yet
    bool holdFrame = false;  // this turn steps the world without looking at its picture (a resting page)
    int drawn = 0;
    int wakingEvents = 0;  // input and window events handled
    bool fingerDown = false;
    SDL_FingerID finger = 0;
};

// Taken while the program is loaded, before main: the start of the time-to-first-frame figure.
const std::chrono::steady_clock::time_point g_launch = std::chrono::steady_clock::now();

AppState& A() {
    static AppState* state = new AppState();
    return *state;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

void EnsureShaderCache() {
    if (!Env("MESA_SHADER_CACHE_DIR").empty()) return;
    // The user's own cache folder, never a shared one that another user could have made first.
    const std::string dir = Platform::UserCacheFolder("decant-mesa-cache");
    if (!dir.empty()) setenv("MESA_SHADER_CACHE_DIR", dir.c_str(), 0);
}

// Starts (or restarts on another driver) SDL's video and event subsystems.
bool StartVideo(const std::string& driver, bool withControllers) {
    AppState& a = A();
    if (!a.videoDriver.empty()) {
        if (a.videoDriver == driver) return true;
        Renderer::Shutdown();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        a.videoDriver.clear();
    }
    // Our choice overrides the environment: without one SDL tries every driver, noisily, on a machine
    // with no display.
    if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    a.videoDriver = driver.empty() ? std::string(SDL_GetCurrentVideoDriver()) : driver;
    if (withControllers && !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    return true;
}

#ifdef DECANT_HAS_INPUT
Key MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_KP_ENTER:
            return Key::KeypadEnter;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_r:
            return Key::R;
        case SDLK_n:
            return Key::N;
        case SDLK_p:
            return Key::P;
        case SDLK_s:
            return Key::S;
        default:
            return Key::Other;
    }
}
// Held keys repeat only where repeating means something (editing text).
bool Repeats(Key k) {
    return k == Key::Backspace || k == Key::Delete || k == Key::Left || k == Key::Right;
}
#endif

// Input and window events: what a page at rest must wake up for.
bool WakesTheLoop(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_WINDOWEVENT:
        case SDL_QUIT:
            return true;
        default:
            return false;
    }
}

#ifndef __EMSCRIPTEN__
void Pace(Uint64 frameStart) {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 end = frameStart + static_cast<Uint64>(static_cast<double>(freq) / Time::targetFrameRate);
    for (;;) {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now >= end) return;
        const double left = static_cast<double>(end - now) / static_cast<double>(freq);
        // Sleep almost all of the wait (the system wakes us within a fraction of a millisecond); only the
        // last 0.3 ms are spun, so an idle game costs next to nothing.
        if (left > 0.0003)
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>((left - 0.0003) * 1e6)));
    }
}
#endif
// Whether the machine has a graphics device OpenGL could draw with. Without one, OpenGL is a software
// rasterizer that costs tens of megabytes and a few hundred milliseconds to start, and draws no better
// than the game's own software renderer.
bool HasGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidiactl", ec)) return true;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}
}  // namespace

bool App::Init(const AppOptions& options) {
    AppState& a = A();
    a.options = options;
    a.initialized = false;
    EnsureShaderCache();
    const std::string envDriver = Env("SDL_VIDEODRIVER");
    const bool software = options.software || Env("DECANT_SOFTWARE") == "1" || envDriver == "dummy";
    Renderer::Backend backend = Renderer::Backend::Window;
    std::string driver;
    // Asked for on the command line while playing with a window: the same software renderer, drawing
    // into a real window (the environment's choices keep the windowless surface).
    bool softwareWindow = options.software && !options.headless && envDriver != "dummy";
    if (software && !softwareWindow) {
        backend =
            Env("DECANT_SDL_SOFTWARE") == "1" ? Renderer::Backend::SdlSoftware : Renderer::Backend::Software;
        driver = "dummy";
    } else if (options.headless) {
        backend = Renderer::Backend::Offscreen;
        driver = "offscreen";
    } else {
        driver = envDriver;
#ifdef __linux__
        if (driver.empty()) {
            if (!Env("DISPLAY").empty())
                driver = "x11";
            else if (!Env("WAYLAND_DISPLAY").empty())
                driver = "wayland";
            else {
                Log::Error("No display found (DISPLAY/WAYLAND_DISPLAY unset). " +
                           NoWindowAdvice(options.command));
                return false;
            }
        }
#endif
        if (!softwareWindow && Env("DECANT_OPENGL") != "1" && !HasGraphicsDevice()) {
            Log::Info("renderer: no graphics device; the window is drawn in software");
            softwareWindow = true;
        }
    }

    Renderer::Options ro;
    ro.backend = backend;
    ro.width = options.width;
    ro.height = options.height;
    ro.title = options.title;
    ro.fullscreenAllowed = options.fullscreen;
    ro.fixedPixels = options.fixedSize;
    ro.softwareInWindow = softwareWindow;
    bool up = StartVideo(driver, backend == Renderer::Backend::Window);
    if (up && backend == Renderer::Backend::Window && !options.fullscreen) {
        if (const auto place = WindowPlacement::Restore()) {
            ro.placeWindow = true;
            ro.windowX = place->x, ro.windowY = place->y;
            ro.windowWidth = place->width, ro.windowHeight = place->height;
        }
    }
    up = up && Renderer::Init(ro);
    if (!up && backend == Renderer::Backend::Offscreen) {
        Log::Warning("renderer: no offscreen OpenGL target (" + std::string(SDL_GetError()) +
                     "); using the software renderer");
        ro.backend = Renderer::Backend::Software;
        up = StartVideo("dummy", false) && Renderer::Init(ro);
    }
    if (!up) {
        if (backend == Renderer::Backend::Window)
            Log::Error("Could not open a window (" + std::string(SDL_GetError()) + "). " +
                       NoWindowAdvice(options.command));
        else
            Log::Error("Could not start the renderer (" + std::string(SDL_GetError()) + ").");
        return false;
    }
    if (options.headless) Time::fixedClock = true;
    Log::Info("renderer: " + Renderer::name());
    a.initialized = true;
    a.quit = false;
    a.presented = false;
    a.redraw = true;
    InstallFrameHooks();
    return true;
}

bool App::InitHeadlessForTests(int width, int height) {
    AppOptions o;
    o.headless = true;
    o.software = true;
    o.width = width;
    o.height = height;
    return Init(o);
}

void App::Shutdown() {
    AppState& a = A();
    if (Renderer::backend() == Renderer::Backend::Window) WindowPlacement::Remember(Renderer::window());
    Renderer::Shutdown();
    if (!a.videoDriver.empty()) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    a.videoDriver.clear();
    a.initialized = false;
    a.pendingShot.clear();
}

bool App::initialized() {
    return A().initialized;
}
const AppOptions& App::options() {
    return A().options;
}
const DrawList& App::drawList() {
    return A().list;
}
int App::drawnFrames() {
    return A().drawn;
}
void App::Redraw() {
    A().redraw = true;
}
int App::frameIndex() {
    return A().frame;
}
void App::Quit() {
    A().quit = true;
}
void App::RequestScreenshot(const std::string& path) {
    A().pendingShot = path;
}

void App::InstallFrameHooks() {
    World& world = World::Get();
    world.inputPhase = [] {
#ifdef DECANT_HAS_INPUT
        Input::BeginFrame();
#endif
#ifdef DECANT_HAS_EVENT_SYSTEM
        EventSystem::ProcessInput();
#endif
    };
    world.drawPhase = &App::DrawFrame;
}

namespace {
bool SameVertices(const std::vector<DrawVertex>& x, const std::vector<DrawVertex>& y) {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(DrawVertex)) == 0);
}

// Whether the frame in `a.list` draws exactly what is on the screen: same clear colour, same batches
// with the same textures at the same versions, same triangles.
bool SameAsShown(const AppState& a, Color clear) {
    if (a.redraw || std::memcmp(&clear, &a.shownClear, sizeof(Color)) != 0) return false;
    if (Screen::width() != a.shownWidth || Screen::height() != a.shownHeight) return false;
    const auto& now = a.list.batches();
    const auto& then = a.shown.batches();
    if (now.size() != then.size()) return false;
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i].texture != then[i].texture || now[i].indices != then[i].indices ||
            !SameVertices(now[i].vertices, then[i].vertices))
            return false;
        if (now[i].texture && now[i].texture->version() != a.shownVersions[i]) return false;
    }
    return true;
}

void RememberShown(AppState& a, Color clear) {
    a.shown = a.list;
    a.shownVersions.clear();
    for (const DrawBatch& b : a.shown.batches())
        a.shownVersions.push_back(b.texture ? b.texture->version() : 0);
    a.shownClear = clear;
    a.shownWidth = Screen::width();
    a.shownHeight = Screen::height();
    a.redraw = false;
}
}  // namespace

void App::DrawFrame() {
    AppState& a = A();
    if (a.holdFrame && a.pendingShot.empty()) return;
    a.list.Clear();
    const Camera* cam = Camera::main();
    WorldRenderer::Draw(a.list, cam);
#ifdef DECANT_HAS_CANVAS
    Canvas::DrawAll(a.list, Screen::width(), Screen::height());
#endif
    if (!Renderer::ready()) return;
    const Color clear = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    // A frame that changes nothing is not drawn again (a board at rest costs almost nothing); the
    // frame loop, input, audio and routines run on regardless, and the first change draws at once.
    if (a.pendingShot.empty() && SameAsShown(a, clear)) return;
    Renderer::Clear(clear);
    Renderer::Submit(a.list);
    ++a.drawn;
    if (!a.pendingShot.empty()) {
        const std::string path = a.pendingShot;
        a.pendingShot.clear();
        if (Renderer::Screenshot(path))
            Log::Info("screenshot: " + path);
        else
            a.shotFailed = true;
    }
    Renderer::Present();
    RememberShown(a, clear);
    if (!a.presented) {
        a.presented = true;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - g_launch);
        Log::Info("first frame drawn " + std::to_string(ms.count()) + " ms after launch");
    }
}

bool App::PumpEvents() {
    AppState& a = A();
    SDL_Event e;
    bool keep = true;
    while (SDL_PollEvent(&e)) {
        if (WakesTheLoop(e)) ++a.wakingEvents;
        switch (e.type) {
            case SDL_QUIT:
                keep = false;
                break;
            case SDL_WINDOWEVENT:
                // Resizes keep the logical size; the renderer fits it into the window and maps pointer
                // positions back (Renderer::WindowToLogical).
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) keep = false;
                // The window system may have lost what was shown: draw the next frame again.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                    a.redraw = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                a.redraw = true;
                break;
#ifdef DECANT_HAS_INPUT
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::QueuePointerDown(Renderer::WindowToLogical(
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::QueuePointerUp(Renderer::WindowToLogical(
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::QueuePointerMove(Renderer::WindowToLogical(
                        {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
                break;
            // Touch: the first finger down is the pointer until it lifts; other fingers are ignored.
            case SDL_FINGERDOWN:
                if (!a.fingerDown) {
                    a.fingerDown = true;
                    a.finger = e.tfinger.fingerId;
                    Input::QueuePointerDown(Renderer::NormalizedToLogical({e.tfinger.x, e.tfinger.y}));
                }
                break;
            case SDL_FINGERMOTION:
                if (a.fingerDown && e.tfinger.fingerId == a.finger)
                    Input::QueuePointerMove(Renderer::NormalizedToLogical({e.tfinger.x, e.tfinger.y}));
                break;
            case SDL_FINGERUP:
                if (a.fingerDown && e.tfinger.fingerId == a.finger) {
                    a.fingerDown = false;
                    Input::QueuePointerUp(Renderer::NormalizedToLogical({e.tfinger.x, e.tfinger.y}));
                }
                break;
            case SDL_KEYDOWN: {
                const Key k = MapKey(e.key.keysym.sym);
                if (!e.key.repeat || Repeats(k)) Input::QueueKeyDown(k);
                break;
            }
            case SDL_TEXTINPUT:
                Input::QueueText(e.text.text);
                break;
#endif
            default:
                break;
        }
    }
    if (!keep) a.quit = true;
    return keep;
}

namespace {
// One turn of the loop; false when the run is over (quit, closed window, or `frames` reached).
bool LoopOnce(Uint64& last) {
    AppState& a = A();
    if (a.quit) return false;
    if (a.options.frames >= 0 && a.frame >= a.options.frames) return false;
    if (!App::PumpEvents()) return false;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    const double realDelta = static_cast<double>(start - last) / static_cast<double>(freq);
    last = start;
    if (a.options.frames > 0 && a.frame + 1 == a.options.frames && !a.options.screenshot.empty())
        App::RequestScreenshot(a.options.screenshot);
    World::Get().Step(realDelta);
    ++a.frame;
#ifndef __EMSCRIPTEN__
    if (!Time::fixedClock && Time::targetFrameRate > 0) Pace(start);
#endif
    return true;
}

#ifdef __EMSCRIPTEN__
// In a browser the page owns the loop: one frame per animation frame, never blocking it. A screen on
// which nothing has been drawn for a moment, with no input, is at rest: the loop leaves the animation
// frames and steps the world on a slow timer, so that waits, timed texts, downloads and sound go on,
// and a frame is drawn only when it changes. Input, the page shown again, or a changed frame brings
// the animation frames back at once. A phone's battery pays for every frame and every turn of the loop.
constexpr double kWebQuietInput = 0.5;  // seconds after the last input
constexpr double kWebQuietDrawn = 0.3;  // seconds after the last drawn frame (a tween draws each frame)
constexpr int kWebRestingMs = 100;      // at rest: waits end at most this late
// At rest with sound playing, the next turn comes before the sound queued ahead (at most 100 ms) runs
// out, with this much to spare for a late timer.
constexpr int kWebSoundSpareMs = 35;
struct WebLoop {
    Uint64 last = 0;       // the previous frame's start
    Uint64 lastInput = 0;  // performance counter at the last input or window event
    Uint64 lastDrawn = 0;  // ... at the last drawn frame
    Uint64 lastLook = 0;   // ... at the last turn that built its frame
    int drawnBefore = 0;
    int queuedAfter = 0;  // sound frames queued at the end of the previous turn
    int voicesEnded = 0;  // sounds the page played by itself that had ended by the previous turn
    int restingMs = 0;    // 0: on animation frames
    bool inFrame = false;
    int turns = 0;       // loop turns, drawn or not (the page's debug counters)
    int lateEvents = 0;  // input or window events first handled by a turn on the resting timer
};
WebLoop g_web;

double WebSecondsSince(Uint64 then) {
    return static_cast<double>(SDL_GetPerformanceCounter() - then) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void WebOnAnimationFrames() {
    if (g_web.restingMs == 0) return;
    g_web.restingMs = 0;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    // Outside a frame the resting timer is still pending: start again on the next animation frame
    // instead of after it (the pending turn sees a newer loop and ends).
    if (!g_web.inFrame) {
        emscripten_pause_main_loop();
        emscripten_resume_main_loop();
    }
}

// Called by SDL as each event is queued, between the loop's turns.
int WebEventWatch(void*, SDL_Event* e) {
    if (!WakesTheLoop(*e)) return 0;
    g_web.lastInput = SDL_GetPerformanceCounter();
    WebOnAnimationFrames();
    return 0;
}

void WebFrame() {
    // Sound the device took since the last turn: none while the browser holds it back (before the
    // first tap), and then the loop need not turn for it.
    const bool soundDrains = AudioMixer::queuedFrames() < g_web.queuedAfter;
    // At rest, turns that come sooner for the sound's sake leave the picture alone.
    A().holdFrame = g_web.restingMs != 0 && WebSecondsSince(g_web.lastLook) * 1000 < kWebRestingMs - 5;
    if (!A().holdFrame) g_web.lastLook = SDL_GetPerformanceCounter();
    const bool onTimer = g_web.restingMs != 0;
    const int eventsBefore = A().wakingEvents;
    g_web.inFrame = true;
    const bool going = LoopOnce(g_web.last);
    g_web.inFrame = false;
    if (onTimer && A().wakingEvents != eventsBefore) ++g_web.lateEvents;
    A().holdFrame = false;
    if (!going) {
        emscripten_cancel_main_loop();
        return;
    }
    ++g_web.turns;
    g_web.queuedAfter = AudioMixer::queuedFrames();
    if (App::drawnFrames() != g_web.drawnBefore) {
        g_web.drawnBefore = App::drawnFrames();
        g_web.lastDrawn = SDL_GetPerformanceCounter();
        WebOnAnimationFrames();
        return;
    }
    if (WebSecondsSince(g_web.lastInput) < kWebQuietInput ||
        WebSecondsSince(g_web.lastDrawn) < kWebQuietDrawn)
        return;
    int ms = kWebRestingMs;
    if (soundDrains && AudioMixer::mixedCount() > 0)
        ms = std::clamp(g_web.queuedAfter * 1000 / AudioMixer::kSampleRate - kWebSoundSpareMs, 16,
                        kWebRestingMs);
    // The music plays on the page's audio thread with nothing asked of this loop, but its track's end
    // is the game's to follow (the next track starts the frame after): the turns come just after that
    // end, and again soon after it.
    if (const double end = AudioMixer::secondsToOwnVoiceEnd(); end >= 0)
        ms = std::clamp(static_cast<int>(std::ceil(end * 1000)) + 2, 1, ms);
    if (AudioMixer::ownVoicesEnded() != g_web.voicesEnded) {
        g_web.voicesEnded = AudioMixer::ownVoicesEnded();
        ms = std::min(ms, 16);
    }
    if (ms != g_web.restingMs) {
        g_web.restingMs = ms;
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, ms);
    }
}
#endif
}  // namespace

int App::Run() {
    AppState& a = A();
    a.quit = false;
    a.frame = 0;
    a.shotFailed = false;
    if (!World::Get().drawPhase) InstallFrameHooks();
    Uint64 last = SDL_GetPerformanceCounter() - SDL_GetPerformanceFrequency() / 60;
#ifdef __EMSCRIPTEN__
    g_web.last = last;
    g_web.lastInput = g_web.lastDrawn = SDL_GetPerformanceCounter();
    SDL_AddEventWatch(WebEventWatch, nullptr);
    WebStorage::Start();
    emscripten_set_main_loop(WebFrame, 0, 1);  // does not return
#else
    while (LoopOnce(last)) {
    }
#endif
    return a.shotFailed ? 1 : 0;
}

#ifdef __EMSCRIPTEN__
// The page's debug counters (the tests and the benchmark read them): frames drawn, turns of the loop,
// and whether the loop rests on its timer.
extern "C" {
EMSCRIPTEN_KEEPALIVE int decant_frames_drawn() {
    return App::drawnFrames();
}
EMSCRIPTEN_KEEPALIVE int decant_loop_turns() {
    return g_web.turns;
}
EMSCRIPTEN_KEEPALIVE int decant_loop_resting() {
    return g_web.restingMs;
}
// Input or window events that waited for the resting timer instead of waking the loop at once.
EMSCRIPTEN_KEEPALIVE int decant_loop_late_events() {
    return g_web.lateEvents;
}
// The WebAssembly heap: bytes in use by the allocator, and the top of what it ever took.
EMSCRIPTEN_KEEPALIVE double decant_heap_in_use() {
    return static_cast<double>(mallinfo().uordblks);
}
EMSCRIPTEN_KEEPALIVE double decant_heap_top() {
    return static_cast<double>(reinterpret_cast<uintptr_t>(sbrk(0)));
}
}
#endif
