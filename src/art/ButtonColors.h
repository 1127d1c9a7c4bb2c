// Colours of one raised button: its face, the darker lip along its bottom and the gleam on top.
// Ready-made sets come from UiArt.
#pragma once
#include "engine/Math.h"

struct ButtonColors {
    Color face = Color::RGB8(88, 196, 104);  // main colour
    Color edge = Color::RGB8(52, 150, 78);   // the darker bottom lip
    Color gleam = Color(1, 1, 1, 0.35f);     // highlight along the top
};
