// Screen size bookkeeping; the Renderer owns the window and the target that realise it.
#include "engine/Screen.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Renderer.h"

namespace {
constexpr int kMaxSide = 8192;
int g_width = 1080;
int g_height = 1920;
bool g_fullscreen = false;
// While this is false, visible() works out its answer from the current size and g_visible is not
// read.
bool g_visibleSet = false;
Screen::Visible g_visible;
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}
bool Screen::fullScreen() {
    return g_fullscreen;
}

void Screen::SetResolution(int width, int height, bool fullscreen) {
    // Both limits are inclusive: 8192 passes, while 0 or 8193 leaves the current size and mode as
    // they were.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        Log::Warning("Screen::SetResolution(" + std::to_string(width) + ", " + std::to_string(height) +
                     ") ignored: each side must be 1.." + std::to_string(kMaxSide) + " pixels");
        return;
    }
    if (Renderer::ready()) {
        Renderer::SetResolution(width, height, fullscreen);  // calls Apply with what it achieved
    } else {
        // The fullscreen argument is dropped here, so fullScreen() reads false without a renderer.
        Apply(width, height, false);
    }
}

void Screen::Apply(int width, int height, bool fullscreen) {
    g_width = width;
    g_height = height;
    g_fullscreen = fullscreen;
    // An area recorded for the previous size no longer fits, so ApplyVisible has to come after
    // Apply to have an effect.
    g_visibleSet = false;
}

Screen::Visible Screen::visible() {
    if (!g_visibleSet) return {0, 0, static_cast<float>(g_width), static_cast<float>(g_height)};
    return g_visible;
}

void Screen::ApplyVisible(float x0, float y0, float x1, float y1) {
    // Widened to contain the whole screen: at 1080 wide, x from -200 to 1280 is kept, but 50 to
    // 1000 becomes 0 to 1080.
    g_visible = {std::min(x0, 0.0f), std::min(y0, 0.0f), std::max(x1, static_cast<float>(g_width)),
                 std::max(y1, static_cast<float>(g_height))};
    g_visibleSet = true;
}
