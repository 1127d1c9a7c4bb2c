// ConvexClip: Sutherland-Hodgman clipping of a polygon against a convex polygon, and the few polygon
// helpers that sprite masks and colliders share. Pure functions over points; no state, no allocation
// beyond the output.
#pragma once
#include <vector>

#include "engine/Math.h"

class ConvexClip {
public:
    // Clips `subject` (convex, either winding) against the convex polygon `clip` (either winding). The
    // result keeps the subject's winding; it is empty when nothing of the subject is left.
    static std::vector<Vec2> Clip(const std::vector<Vec2>& subject, const std::vector<Vec2>& clip);
    // The same into `out`, with `scratch` as working space, so per-frame callers can reuse both.
    static void Clip(const Vec2* subject, int subjectCount, const Vec2* clip, int clipCount,
                     std::vector<Vec2>& out, std::vector<Vec2>& scratch);

    // Signed area: positive when the points run counter-clockwise in a y-up frame.
    static float SignedArea(const Vec2* points, int count);
    static float Area(const std::vector<Vec2>& polygon);
    // Whether `p` lies inside or on the border of the convex polygon (either winding).
    static bool Contains(const Vec2* polygon, int count, Vec2 p);
    static bool Contains(const std::vector<Vec2>& polygon, Vec2 p) {
        return Contains(polygon.data(), static_cast<int>(polygon.size()), p);
    }
    // Whether the segment a-b lies along one of the polygon's edges (within `epsilon`): the clipped edges
    // that came from the clip polygon's border rather than from the subject.
    static bool OnBorder(Vec2 a, Vec2 b, const Vec2* polygon, int count, float epsilon);
};
