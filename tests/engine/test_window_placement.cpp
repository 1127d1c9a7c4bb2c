// The window's remembered place: read defensively from the store, and only ever restored wholly on a
// display that exists now, whatever arrangement of displays the player has today.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/WindowPlacement.h"

namespace {
using Box = WindowPlacement::Box;
// Boxes are x, y, width and height in one shared desktop space with y growing downwards. The main
// display is at the origin, the right one begins where it ends at 1920, and the left one lies at
// negative x and a little lower.
const Box kLaptop{0, 0, 1920, 1080};
const Box kRightMonitor{1920, 0, 2560, 1440};
const Box kLeftMonitor{-1280, 200, 1280, 1024};
const Box kPortraitPhoneSized{0, 0, 720, 1280};

// Shared edges count as inside, so a window exactly the size of its display passes.
bool Inside(const Box& w, const Box& d) {
    return w.x >= d.x && w.y >= d.y && w.x + w.width <= d.x + d.width && w.y + w.height <= d.y + d.height;
}
}  // namespace

TEST(WindowPlacement, StoredTextIsReadDefensively) {
    // Accepted text is exactly four whole numbers with commas between and nothing after them, not
    // even a space or a second line. Negative positions are valid, since a display can lie left of
    // the main one, but a size must be above zero and not absurdly large. A number too big for an
    // integer is refused, not wrapped.
    struct Case {
        const char* text;
        std::optional<Box> box;
    } cases[] = {
        {"100,50,540,960", Box{100, 50, 540, 960}},
        {"-1200,300,540,960", Box{-1200, 300, 540, 960}},
        {"", std::nullopt},
        {"100,50,540", std::nullopt},
        {"100,50,540,960,7", std::nullopt},
        {"100;50;540;960", std::nullopt},
        {"a,b,c,d", std::nullopt},
        {"100,50,540,960 ", std::nullopt},
        {"100,50,0,960", std::nullopt},
        {"100,50,-540,960", std::nullopt},
        {"100,50,99999,960", std::nullopt},
        {"99999999999999999999,0,540,960", std::nullopt},
        {"100,50,540,960\n1,2,3,4", std::nullopt},
    };
    // The quotes in the message make a stray trailing space visible when a case fails.
    for (const Case& c : cases) EXPECT_EQ(WindowPlacement::Parse(c.text), c.box) << '"' << c.text << '"';
    // Writing and reading back must agree, here with a negative x as well.
    const Box b{-7, 3, 640, 1138};
    EXPECT_EQ(WindowPlacement::Parse(WindowPlacement::Format(b)), b);
}

TEST(WindowPlacement, RestoresOnlyOntoADisplayThatExists) {
    // Moves are as small as will do: 1700 + 540 passes 1920, so x becomes 1380. Too tall a window
    // keeps its shape: 1280 shrinks to 1080 and 720 to 607.5, cut to 607. A window from 1800 to
    // 2340 has 120 on the laptop and 420 on the right monitor, so it goes to the latter. With no
    // overlap at all there is no place.
    struct Case {
        const char* name;
        Box stored;
        std::vector<Box> displays;
        std::optional<Box> placed;
    } cases[] = {
        {"where it was", {300, 40, 540, 960}, {kLaptop}, Box{300, 40, 540, 960}},
        {"on the second display",
         {2500, 100, 720, 1280},
         {kLaptop, kRightMonitor},
         Box{2500, 100, 720, 1280}},
        {"on a display left of the main one",
         {-1000, 250, 540, 960},
         {kLaptop, kLeftMonitor},
         Box{-1000, 250, 540, 960}},
        {"its display unplugged", {2500, 100, 720, 1280}, {kLaptop}, std::nullopt},
        {"far off every display", {9000, 9000, 540, 960}, {kLaptop, kRightMonitor}, std::nullopt},
        {"no displays reported", {300, 40, 540, 960}, {}, std::nullopt},
        {"hanging off the right edge: moved in", {1700, 40, 540, 960}, {kLaptop}, Box{1380, 40, 540, 960}},
        {"above the top: moved down", {300, -500, 540, 960}, {kLaptop}, Box{300, 0, 540, 960}},
        {"taller than the display: shrunk, same shape",
         {100, 0, 720, 1280},
         {kLaptop},
         Box{100, 0, 607, 1080}},
        {"mostly on the second display goes there",
         {1800, 100, 540, 960},
         {kLaptop, kRightMonitor},
         Box{1920, 100, 540, 960}},
        {"too small to be a window", {300, 40, 20, 30}, {kLaptop}, std::nullopt},
        {"display smaller than any window", {0, 0, 540, 960}, {Box{0, 0, 100, 100}}, std::nullopt},
        {"exactly the display", {0, 0, 720, 1280}, {kPortraitPhoneSized}, Box{0, 0, 720, 1280}},
    };
    for (const Case& c : cases) {
        const std::optional<Box> placed = WindowPlacement::Fit(c.stored, c.displays);
        EXPECT_EQ(placed, c.placed) << c.name;
        // An empty result has no box to look into, and the line above has already compared it with
        // the expected one.
        if (!placed) continue;
        bool onOne = false;
        // Tests the rule apart from the table's numbers: a box lying across two displays would
        // fail even if it were listed as expected.
        for (const Box& d : c.displays) onOne = onOne || Inside(*placed, d);
        EXPECT_TRUE(onOne) << c.name << ": wholly on one display";
    }
}
