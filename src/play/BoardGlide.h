// When the board is laid out again with the extra tube, the tubes glide to their new places instead
// of jumping there, and the new tube grows in at its own place.
#pragma once
#include <vector>

#include "engine/Math.h"

class Tube;

class BoardGlide {
public:
    static constexpr float kSeconds = 0.45f;      // the glide to the new places
    static constexpr float kGrowSeconds = 0.35f;  // the new tube's growing in
    static constexpr float kGrowFrom = 0.2f;      // of its size

    // Where each tube stands now (world), to glide from after the layout has moved their resting places.
    static std::vector<Vec2> Places(const std::vector<Tube*>& tubes);
    // After the layout: every tube of `tubes` that stood at `before[i]` glides from there to its new
    // resting place (a lifted one, `lifted`, to hover over it); a tube that is pouring is left to its
    // pour, whose return flies to the new place. `added` (not in `before`) grows in where it stands.
    static void Glide(const std::vector<Tube*>& tubes, const std::vector<Vec2>& before, const Tube* lifted,
                      Tube* added);
};
