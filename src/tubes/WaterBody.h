// The water of a tube seen as one body: neighbouring slots of one colour share a single shading over
// their whole run (no seam between them), a change of colour keeps its crisp edge, and a light gloss
// line sits on the top surface. Purely the look: the slots and their placement stay as they are.
#pragma once
#include <array>

#include "engine/Component.h"

class SpriteRenderer;
class WaterLayer;

class WaterBody : public Component {
public:
    // ---- design time ----
    SpriteRenderer* gloss = nullptr;  // hangs from its top edge, level in the world

    // A run of neighbouring slots of one colour, bottom slot first: [bottomSlot down to topSlot].
    struct Run {
        int bottomSlot = 3, topSlot = 3;
    };

    // After the bands are placed: spreads one shading over each run and puts the gloss on the surface.
    void Shade(const std::array<WaterLayer*, 4>& layers);

    // Whether a band shows water at all (holds a colour and has some height).
    static bool ShowsWater(const WaterLayer* layer);
    // The runs of the tube from the bottom up; slots without water belong to none.
    static int Runs(const std::array<WaterLayer*, 4>& layers, std::array<Run, 4>& out);
};
