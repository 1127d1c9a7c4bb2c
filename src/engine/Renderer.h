// Renderer: brings up a window, an offscreen OpenGL target (headless on Mesa) or a software target (the
// engine's own rasteriser, bit-identical from run to run); uploads textures on first use and again when
// their pixels change; submits a DrawList (SDL_RenderGeometry, or SoftwareRaster at the output's own
// size); reads frames back as PNG.
// The caller (App) has initialised SDL's video subsystem with the matching driver.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Math.h"

class Texture;
struct SDL_Renderer;
struct SDL_Window;

class Renderer {
public:
    // SdlSoftware: SDL's own software renderer on a surface, as the engine drew before it had its
    // rasteriser; kept as the yardstick its pictures are compared with (DECANT_SDL_SOFTWARE=1).
    enum class Backend { None, Window, Offscreen, Software, SdlSoftware };
    struct Options {
        Backend backend = Backend::Software;
        int width = 1080;  // logical size
        int height = 1920;
        std::string title = "Decant";
        bool fullscreenAllowed = false;  // the app was started with --fullscreen
        // Headless: the target is a screen of this many pixels, as a phone's panel is; a resolution
        // asked for later in the same shape is shown on it rather than replacing it.
        bool fixedPixels = false;
        // Window: where to open it (screen coordinates); off: centred, sized to fit the display.
        bool placeWindow = false;
        int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
        bool softwareInWindow = false;   // Window backend drawn by SDL's software renderer
    };

    // Creates the target and the renderer; false when that fails (SDL_GetError says why; the caller logs).
    static bool Init(const Options& options);
    static void Shutdown();
    static bool ready();
    static Backend backend();
    // SDL's name for the renderer in use: "opengl", "opengles2", "software"...
    static const std::string& name();

    // Logical size (and full screen when allowed); resizes the offscreen or software target headless.
    static void SetResolution(int width, int height, bool fullscreen);

    // One frame: clear, submit any number of lists, optionally read back, present.
    static void Clear(Color color);
    static void Submit(const DrawList& list);
    // The frame drawn so far as straight RGBA rows (top row first), alpha forced opaque. Call before
    // Present (the software target also keeps its frame afterwards).
    static bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // ReadPixels written as a PNG; false (with a log line) on failure.
    static bool Screenshot(const std::string& path);
    static void Present();

    // Where a logical screen of logicalW x logicalH sits in an output of outW x outH pixels: scaled to fit
    // whole, centred (output pixel = logical pixel * scale + (x, y)). Windows and headless targets alike.
    struct Fit {
        float scale = 1, x = 0, y = 0;
    };
    static Fit FitInto(int outW, int outH, int logicalW, int logicalH);
    // The fit of the current frame.
    static Fit fit();

    // Window coordinates (as SDL reports them) to logical pixels.
    static Vec2 WindowToLogical(Vec2 windowPx);
    // Finger positions (0..1, as SDL reports them with a logical size set) to logical pixels.
    static Vec2 NormalizedToLogical(Vec2 normalized);

    // Hands a texture that holds its pixels to the renderer now, ahead of its first draw: a picture made
    // before it is shown (the shop's tiles in a browser) then waits on the renderer's side, and one that
    // can make its pixels again lets them go. A texture whose pixels are not made yet is left alone.
    static void UploadAhead(const std::shared_ptr<Texture>& texture);
    // A new scene has taken over: the software renderer lets go of the pictures its first frame does
    // not draw once that frame is drawn, instead of two seconds later.
    static void SceneChanged();

    // Texture uploads since Init (tests check that unchanged pixels are not sent again).
    static int uploadCount();

    static SDL_Window* window();
    static SDL_Renderer* sdlRenderer();
};
