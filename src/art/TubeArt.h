// The glass tube styles the shop sells. Style i is the tube style id stored as "CurrentTubeID",
// so the order is fixed; every style shares the inner size the water model relies on.
#pragma once
#include <vector>

#include "art/TubeStyleArt.h"

class TubeArt {
public:
    // Shared inner geometry in the tube's frame (world units).
    static constexpr float kInnerHalfWidth = 0.58f;
    static constexpr float kInnerBottom = -4.0f;
    static constexpr float kPixelsPerUnit = 100.0f;

    static int StyleCount();
    // The name of style `id` (clamped into range), without making it.
    static const char* StyleName(int id);
    // Builds style `id` (clamped into range): Classic, Flask, Crystal, Lab, Potion, Bamboo, Frost, Capsule;
    // without `pictures`, only its names and geometry (the pictures stay empty).
    static TubeStyleArt MakeStyle(int id, bool pictures = true);
    static std::vector<TubeStyleArt> MakeAll();
    // The empty glass of style `id` holding `bands` of water from the bottom up (at most four): the
    // style's shop tile. Same frame and size as the style's `glass` picture.
    static PixelImage MakePreview(int id, const std::vector<Color>& bands);
};
