// Simple vector icons drawn by code, for round buttons and badges. Each icon is a distance field in a
// -1..1 design square (y up), so it can be drawn at any size and on any disc.
#pragma once
#include "art/IconKind.h"
#include "art/PixelImage.h"

class Icons {
public:
    static constexpr int kCount = static_cast<int>(IconKind::Previous) + 1;
    // Signed distance of the icon's shape at design point p (negative inside).
    static float Distance(IconKind icon, Vec2 p);
    // The icon alone, in `color`, `size` px square, with a little transparent margin.
    static PixelImage Glyph(IconKind icon, int size, Color color);
    static const char* Name(IconKind icon);
};
