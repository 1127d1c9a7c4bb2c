// One background theme: a small picture the play scene stretches over the whole screen, its name and
// the colour the shop shows for it. Pure data made by Backgrounds.
#pragma once
#include <string>

#include "art/PixelImage.h"

struct BackgroundArt {
    std::string name;
    PixelImage image;   // portrait, 9:16, meant to be drawn stretched with linear filtering
    Color thumbnail;    // representative colour for the shop tile and loading screens
    bool dark = false;  // light text and sparkles read better on it
};
