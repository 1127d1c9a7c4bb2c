// Reading, checking and storing the window's place; the checks are plain arithmetic on boxes so they
// can be tried against any arrangement of displays.
#include "engine/WindowPlacement.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {
// Parse lets positions run to four times this on either side of zero, so adding a side to a
// position stays far inside int range.
constexpr int kMaxSide = 16384;

// Area shared by two boxes. Both extents must be positive before they are multiplied: boxes apart
// on both axes give two negatives, whose product would look like a real overlap. Boxes that only
// touch give 0.
long long Overlap(const WindowPlacement::Box& a, const WindowPlacement::Box& b) {
    const long long w = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

std::optional<WindowPlacement::Box> WindowPlacement::Parse(const std::string& text) {
    long long v[4];
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
        // number.
        errno = 0;
        v[i] = std::strtoll(p, &end, 10);
        if (end == p || errno == ERANGE || v[i] < -kMaxSide * 4LL || v[i] > kMaxSide * 4LL)
            return std::nullopt;
        p = end;
        if (i < 3) {
            if (*p != ',') return std::nullopt;
            ++p;
        }
    }
    // Text after the fourth number rejects the whole value. Positions may be negative, for
    // displays left of or above the main one, but sides may not.
    if (*p != '\0' || v[2] < 1 || v[3] < 1 || v[2] > kMaxSide || v[3] > kMaxSide) return std::nullopt;
    return Box{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
               static_cast<int>(v[3])};
}

std::string WindowPlacement::Format(const Box& b) {
    return std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.width) + "," +
           std::to_string(b.height);
}

std::optional<WindowPlacement::Box> WindowPlacement::Fit(const Box& stored,
                                                         const std::vector<Box>& displays) {
    if (stored.width < kMinSide || stored.height < kMinSide) return std::nullopt;
    const Box* best = nullptr;
    long long bestArea = 0;
    for (const Box& d : displays) {
        const long long area = Overlap(stored, d);
        // Strictly greater: a display without overlap is never chosen, and on a tie the earlier
        // one stays.
        if (area > bestArea) bestArea = area, best = &d;
    }
    if (!best || best->width < kMinSide || best->height < kMinSide) return std::nullopt;
    Box out = stored;
    // Shrink to the display, keeping the window's shape.
    const double scale =
        std::min({1.0, double(best->width) / stored.width, double(best->height) / stored.height});
    // One factor serves both sides: 2000x1000 on a 1000x800 display gives min(1, 0.5, 0.8) = 0.5,
    // so 1000x500. A very flat window loses its shape to the minimum: 3200x200 on 1600x900 becomes
    // 1600x160, not 1600x100.
    if (scale < 1.0) {
        out.width = std::max(kMinSide, static_cast<int>(std::floor(stored.width * scale)));
        out.height = std::max(kMinSide, static_cast<int>(std::floor(stored.height * scale)));
        out.width = std::min(out.width, best->width);
        out.height = std::min(out.height, best->height);
    }
    // The size must be final here, since clamp needs its upper bound no lower than its lower one.
    // With x = 1800 and width 800 on a display spanning 0 to 1920, x becomes 1120.
    out.x = std::clamp(out.x, best->x, best->x + best->width - out.width);
    out.y = std::clamp(out.y, best->y, best->y + best->height - out.height);
    return out;
}

std::optional<WindowPlacement::Box> WindowPlacement::Restore() {
    if (!Prefs::HasKey(kKey)) return std::nullopt;
    const std::string text = Prefs::GetString(kKey);
    const std::optional<Box> stored = Parse(text);
    if (!stored) {
        Log::Warning("window: the stored place \"" + text + "\" is not x,y,width,height; opening centred");
        return std::nullopt;
    }
    std::vector<Box> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        // The full bounds are asked for only when the usable ones fail; a display that reports
        // neither is left out.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            displays.push_back({r.x, r.y, r.w, r.h});
    }
    const std::optional<Box> fitted = Fit(*stored, displays);
    if (!fitted) Log::Info("window: the stored place " + text + " is on no display now; opening centred");
    return fitted;
}

void WindowPlacement::Remember(SDL_Window* window) {
    if (!window || !Prefs::IsOpen()) return;
    const Uint32 flags = SDL_GetWindowFlags(window);
    // In these states the size and position are not those to reopen with, so the last stored place
    // stays.
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED)) return;
    Box b;
    SDL_GetWindowPosition(window, &b.x, &b.y);
    SDL_GetWindowSize(window, &b.width, &b.height);
    if (b.width < kMinSide || b.height < kMinSide) return;
    const std::string text = Format(b);
    // Writes only when the text differs, so an unmoved window leaves the store alone.
    if (Prefs::GetString(kKey) != text) Prefs::SetString(kKey, text);
}
