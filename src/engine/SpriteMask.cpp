// World-space polygon of a sprite mask, recomputed only when the transform or the polygon changed.
#include "engine/SpriteMask.h"

#include "engine/GameObject.h"

// Corners run counter-clockwise with y up, from the bottom left: size (2, 4) around the origin
// starts at (-1, -2), then (1, -2).
std::vector<Vec2> SpriteMask::Box(Vec2 size, Vec2 centre) {
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    return {{centre.x - hx, centre.y - hy},
            {centre.x + hx, centre.y - hy},
            {centre.x + hx, centre.y + hy},
            {centre.x - hx, centre.y + hy}};
}

// The reference is to the cache itself, so a later recompute changes what a caller still holds.
const std::vector<Vec2>& SpriteMask::WorldPolygon() const {
    const uint64_t version = transform().version();
    // The polygon is a public field that can be edited without notice, so it is compared with a
    // copy of its last contents.
    if (version != cachedVersion_ || cachedLocal_ != polygon) {
        const Affine2& m = transform().localToWorld();
        world_.resize(polygon.size());
        for (size_t i = 0; i < polygon.size(); ++i) world_[i] = m.Apply(polygon[i]);
        cachedLocal_ = polygon;
        cachedVersion_ = version;
    }
    return world_;
}
