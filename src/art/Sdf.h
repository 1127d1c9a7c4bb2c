// Signed distances of the simple shapes the art is built from (negative inside, in the caller's units),
// and the anti-aliased coverage that turns a distance in pixels into a smooth edge.
#pragma once
#include <vector>

#include "engine/Math.h"

class Sdf {
public:
    static float Circle(Vec2 p, Vec2 centre, float radius);
    // Box of half extents `half` around `centre` with corners rounded by `radius` (kept inside the box).
    static float RoundedBox(Vec2 p, Vec2 centre, Vec2 half, float radius);
    // Stadium around the segment a-b.
    static float Capsule(Vec2 p, Vec2 a, Vec2 b, float radius);
    static float Segment(Vec2 p, Vec2 a, Vec2 b);
    // Any simple polygon (either winding).
    static float Polygon(Vec2 p, const std::vector<Vec2>& points);
    // Ring of the circle of `radius` between angles a0 and a1 (degrees, counter-clockwise), stroked
    // with half thickness `halfWidth` and round ends.
    static float Arc(Vec2 p, Vec2 centre, float radius, float a0Deg, float a1Deg, float halfWidth);

    static float Union(float a, float b) { return std::min(a, b); }
    static float Intersect(float a, float b) { return std::max(a, b); }
    static float Subtract(float a, float b) { return std::max(a, -b); }
    // Union with a rounded join of size k.
    static float SmoothUnion(float a, float b, float k);

    // 1 well inside, 0 well outside, a linear ramp `falloffPx` wide centred on the edge.
    static float Coverage(float distancePx, float falloffPx = 1.25f) {
        return std::clamp(0.5f - distancePx / falloffPx, 0.0f, 1.0f);
    }
    static float SmoothStep(float e0, float e1, float x) {
        const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }
};
