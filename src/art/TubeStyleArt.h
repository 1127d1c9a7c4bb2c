// Everything the play scene needs to draw one glass tube style: the pictures, where they sit in the
// tube's own frame, and the inner outline that clips the water. Pure data made by TubeArt.
#pragma once
#include <string>
#include <vector>

#include "art/PixelImage.h"
#include "engine/Math.h"

struct TubeStyleArt {
    std::string name;
    // Full picture of the empty tube (shop tiles, previews): `back` and `shine` drawn together.
    PixelImage glass;
    // Drawn behind the water: the faint body of the glass seen through the tube.
    PixelImage back;
    // Drawn in front of the water: walls, rim, highlight stripe and inner shadow.
    PixelImage shine;
    // World size of the three pictures and the tube-frame point their centre maps to.
    Vec2 glassSize;
    Vec2 glassCenter;
    float pixelsPerUnit = 100.0f;
    // Inside of the glass in the tube's frame, convex, counter-clockwise: water bands are clipped to it.
    std::vector<Vec2> innerPolygon;
    // Lips: tops[0] is poured over when tilting toward +x, tops[1] toward -x.
    Vec2 tops[2];
    // Inner bottom corners on the same sides as the lips.
    Vec2 bottoms[2];
    // Inner width the water model uses (always 1.16 so every style holds the same water).
    float width = 1.16f;
    // Widest extent of the glass, for layout checks (tubes stand 1.36 apart at the tightest).
    float outerWidth = 0.0f;
};
