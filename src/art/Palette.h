// The water colours. Colour ids index this table in level files, so its order is fixed for good:
// new colours may only be appended. Every pair stays apart for normal vision and for the common
// colour-vision deficiencies (see tests/art/PaletteTest.cpp for the figures).
#pragma once
#include <vector>

#include "engine/Math.h"

class Palette {
public:
    static int Count();
    // Colour of id `id`; an id outside the table wraps around so a bad level never draws nothing.
    static Color Get(int id);
    // Lighter shade of the same colour for the water's surface line and the wave crest.
    static Color Surface(int id);
    // Short English name, for the level editor and logs.
    static const char* Name(int id);
    // The whole table, in id order (the theme manager's `colors`).
    static const std::vector<Color>& Colors();
};
