// The game's one source of random draws (particles, sounds, batch sizes, praise lines), over the
// puzzle's seedable stream so that a seed gives the same game with every standard library.
#pragma once
#include <cstdint>

#include "puzzle/Rng.h"

class Random {
public:
    static void Seed(uint64_t seed);
    static int Range(int a, int b);        // [a, b)
    static float Range(float a, float b);  // [a, b]
    static float value();                  // [0, 1]
    static Rng& Source();
};
