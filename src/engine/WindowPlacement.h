// WindowPlacement: the desktop window's size and place, kept between runs in the preference store as
// one value "x,y,width,height". A stored place is outside input: it is read defensively and only ever
// restored fully on a display that exists now (moved and shrunk onto it), never off-screen.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

class WindowPlacement {
public:
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Box&) const = default;
    };
    static constexpr const char* kKey = "windowRect";
    // Smallest window worth restoring; anything smaller was not a real window.
    static constexpr int kMinSide = 160;

    // "x,y,width,height" of whole numbers; nothing for anything else (or sides outside 1..16384).
    static std::optional<Box> Parse(const std::string& text);
    static std::string Format(const Box& box);
    // The stored box placed on the display it overlaps most, moved and shrunk (keeping its shape) to lie
    // wholly inside it; nothing when it overlaps no display or is too small to be a window.
    static std::optional<Box> Fit(const Box& stored, const std::vector<Box>& displays);

    // The place to open the window at, from the store and the displays SDL reports now.
    static std::optional<Box> Restore();
    // Stores the window's current place (not while it is full screen).
    static void Remember(SDL_Window* window);
};
