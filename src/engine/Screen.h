// Screen: the render's logical size in pixels, which the cameras and the UI lay out against, and the
// game's request for a resolution and full-screen mode (applied by the Renderer when one is running).
#pragma once

class Screen {
public:
    static int width();
    static int height();
    static bool fullScreen();

    // On a desktop the size becomes the render's logical size inside a window that fits the display;
    // full screen is honoured only when the app was started with --fullscreen. Headless, it is the size
    // of the offscreen target. Without a renderer (tests) only the logical size changes.
    static void SetResolution(int width, int height, bool fullscreen);

    // Records what the renderer now draws at (called by the Renderer, not by game code).
    static void Apply(int width, int height, bool fullscreen);

    // The part of the logical plane the whole output shows, in logical pixels: the screen itself, or more
    // of it when the output's shape differs (a landscape window around the portrait game). Drawing there
    // fills what would otherwise be bars. Set by the Renderer; the screen itself until then.
    struct Visible {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static Visible visible();
    static void ApplyVisible(float x0, float y0, float x1, float y1);
};
