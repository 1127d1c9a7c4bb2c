// SpriteMask: a convex polygon in its object's local space. Sprites that name it are clipped to it on
// the CPU before drawing (the tube glass hides the parts of the water bands outside it).
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class SpriteMask : public Component {
public:
    // Convex, either winding, local to the object.
    std::vector<Vec2> polygon;

    // A rectangle of `size` centred on `centre`, as a polygon (local space).
    static std::vector<Vec2> Box(Vec2 size, Vec2 centre = {0, 0});

    // The polygon in world space through the object's transform (cached until either changes).
    const std::vector<Vec2>& WorldPolygon() const;

private:
    mutable std::vector<Vec2> world_;
    mutable std::vector<Vec2> cachedLocal_;
    mutable uint64_t cachedVersion_ = 0;
};
