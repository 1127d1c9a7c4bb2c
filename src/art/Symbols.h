// Optional symbols drawn on the water bands so colours can be told apart without colour vision:
// symbol i belongs to palette colour i. White shapes with a soft dark rim, readable on every colour.
#pragma once
#include "art/PixelImage.h"

class Symbols {
public:
    static int Count();
    // Signed distance of symbol `id` (wrapped into range) in a -1..1 design square, y up.
    static float Distance(int id, Vec2 p);
    static PixelImage Make(int id, int size);
};
