// Polygon clipping for sprite masks (water bands inside the tube glass) and hit tests for colliders.
#include "engine/ConvexClip.h"

#include <cmath>

namespace {
// Positive when b turns counter-clockwise from a in a y-up frame, zero when they are parallel:
// (1,0) and (0,1) give 1.
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Drops repeated points (an edge clipped exactly at a vertex yields the vertex twice).
void RemoveDuplicates(std::vector<Vec2>& poly) {
    // An absolute tolerance, checked per axis against the last point kept, not the last point
    // read.
    constexpr float kSame = 1e-7f;
    size_t w = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        if (w > 0 && std::fabs(poly[i].x - poly[w - 1].x) <= kSame &&
            std::fabs(poly[i].y - poly[w - 1].y) <= kSame)
            continue;
        poly[w++] = poly[i];
    }
    // The polygon is closed, so a last point equal to the first is a repeat as well. Stopping at w
    // == 1 keeps one point of a fully collapsed polygon.
    while (w > 1 && std::fabs(poly[0].x - poly[w - 1].x) <= kSame &&
           std::fabs(poly[0].y - poly[w - 1].y) <= kSame)
        --w;
    poly.resize(w);
}
}  // namespace

// Shoelace sum over the closed outline: the unit square gives 2, halved to 1. With n of 0 the loop
// never runs and p is not read.
float ConvexClip::SignedArea(const Vec2* p, int n) {
    float twice = 0;
    for (int i = 0; i < n; ++i) twice += Cross(p[i], p[(i + 1) % n]);
    return twice * 0.5f;
}

float ConvexClip::Area(const std::vector<Vec2>& polygon) {
    return std::fabs(SignedArea(polygon.data(), static_cast<int>(polygon.size())));
}

std::vector<Vec2> ConvexClip::Clip(const std::vector<Vec2>& subject, const std::vector<Vec2>& clip) {
    std::vector<Vec2> out, scratch;
    Clip(subject.data(), static_cast<int>(subject.size()), clip.data(), static_cast<int>(clip.size()), out,
         scratch);
    return out;
}

// `out` and `scratch` must be different vectors, and neither may own the subject or clip points,
// because `out` is cleared before the subject is read.
void ConvexClip::Clip(const Vec2* subject, int subjectCount, const Vec2* clip, int clipCount,
                      std::vector<Vec2>& out, std::vector<Vec2>& scratch) {
    out.clear();
    if (subjectCount < 3 || clipCount < 3) return;
    const float clipArea = SignedArea(clip, clipCount);
    if (clipArea == 0) return;
    // Flips the cross products for a clockwise clip polygon, so that inside is >= 0 for both
    // windings.
    const float side = clipArea > 0 ? 1.0f : -1.0f;
    out.assign(subject, subject + subjectCount);
    for (int e = 0; e < clipCount && !out.empty(); ++e) {
        const Vec2 a = clip[e];
        const Vec2 edge = clip[(e + 1) % clipCount] - a;
        // The previous edge's result becomes this edge's input, and swapping keeps the capacity of
        // both buffers.
        scratch.swap(out);
        out.clear();
        const size_t n = scratch.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec2 p = scratch[i];
            const Vec2 q = scratch[(i + 1) % n];
            // Distance-like values: >= 0 inside the clip edge.
            const float dp = side * Cross(edge, p - a);
            const float dq = side * Cross(edge, q - a);
            if (dp >= 0) out.push_back(p);
            if ((dp >= 0) != (dq >= 0)) {
                // The signs differ here, so the divisor cannot be zero. With dp = 3 and dq = -1, t
                // is 0.75, three quarters of the way from p to q.
                const float t = dp / (dp - dq);
                out.push_back(p + (q - p) * t);
            }
        }
        RemoveDuplicates(out);
        // Fewer than three points enclose nothing; emptying `out` also ends the edge loop.
        if (out.size() < 3) out.clear();
    }
    if (!out.empty() && std::fabs(SignedArea(out.data(), static_cast<int>(out.size()))) <= 1e-12f)
        out.clear();
}

bool ConvexClip::Contains(const Vec2* polygon, int count, Vec2 p) {
    if (count < 3) return false;
    const float area = SignedArea(polygon, count);
    if (area == 0) return false;
    const float side = area > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < count; ++i) {
        const Vec2 a = polygon[i];
        const Vec2 b = polygon[(i + 1) % count];
        // The strict comparison lets points exactly on an edge count as inside.
        if (side * Cross(b - a, p - a) < 0) return false;
    }
    return true;
}

bool ConvexClip::OnBorder(Vec2 a, Vec2 b, const Vec2* polygon, int count, float epsilon) {
    for (int i = 0; i < count; ++i) {
        const Vec2 p = polygon[i];
        const Vec2 d = polygon[(i + 1) % count] - p;
        const float len = d.Length();
        // A repeated polygon point gives an edge without direction, and its length would be a zero
        // divisor below.
        if (len <= 0) continue;
        // Perpendicular distances of both ends to the edge's line.
        if (std::fabs(Cross(d, a - p)) / len <= epsilon && std::fabs(Cross(d, b - p)) / len <= epsilon)
            return true;
    }
    return false;
}
