// App: the window (or headless target), SDL's event pump and the frame loop. Init brings up SDL and
// the Renderer; Run steps the World once per loop, paced to Time::targetFrameRate on the real clock;
// DrawFrame is the World's draw phase (world pass, UI on top, screenshot, present; frames that change
// nothing are not drawn again).
#pragma once
#include <string>

#include "engine/DrawList.h"

struct AppOptions {
    bool headless = false;    // no window; fixed clock
    bool fullscreen = false;  // allow full screen when the game asks for it
    bool software =
        false;        // software renderer on a surface (also DECANT_SOFTWARE=1 or SDL_VIDEODRIVER=dummy)
    int frames = -1;  // stop after this many frames (-1: until quit)
    std::string screenshot;  // with `frames`: PNG of the last frame
    int width = 1080, height = 1920;
    bool fixedSize = false;  // the size was chosen (--size): headless pictures come out at exactly it
    std::string title = "Decant";
    // How the player started the program, for advice that names a command to run.
    std::string command = "decant";
};

class App {
public:
    // SDL video and events, the renderer, the Screen and (headless) the fixed clock. False with one clear
    // line on stderr when no window can be opened. Calling it again rebuilds the renderer.
    static bool Init(const AppOptions& options);
    // A software renderer without a window, for tests (fixed clock).
    static bool InitHeadlessForTests(int width = 1080, int height = 1920);
    // Runs frames until Quit, a closed window or `frames`; 0, or 1 when the requested screenshot failed.
    static int Run();
    static void Quit();
    static void Shutdown();

    // Wires the World's input and draw phases to the event system and DrawFrame.
    static void InstallFrameHooks();
    // The World's draw phase: builds the frame's DrawList (world, then UI), submits, saves a pending
    // screenshot, presents. Without a renderer it still builds the list (drawing tests).
    static void DrawFrame();
    // Saves the next drawn frame as a PNG at `path`.
    static void RequestScreenshot(const std::string& path);

    // One pass of SDL's event queue into Input; false when the player asked to quit.
    static bool PumpEvents();

    static bool initialized();
    static const AppOptions& options();
    // The most recent frame's draw list.
    static const DrawList& drawList();
    // Frames that reached the renderer: a frame that would draw exactly what the screen already shows
    // is skipped.
    static int drawnFrames();
    // Draws the next frame even if nothing changed (the window system lost the picture).
    static void Redraw();
    // Frames run by Run so far.
    static int frameIndex();
};
