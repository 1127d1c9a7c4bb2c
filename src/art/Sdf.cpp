// Distance functions for the procedural pictures.
#include "art/Sdf.h"

namespace {
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
}  // namespace

// Negative inside, zero on the edge, positive outside; the other filled shapes here keep the same
// sign.
float Sdf::Circle(Vec2 p, Vec2 centre, float radius) {
    return (p - centre).Length() - radius;
}

float Sdf::RoundedBox(Vec2 p, Vec2 centre, Vec2 half, float radius) {
    // A radius beyond the shorter half side would turn the inner box inside out. `half` must not
    // be negative, or the clamp bounds cross.
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // Measures to a box shrunk by the radius, which is subtracted again at the end. With half (2,
    // 1), radius 0.5 and p at (3, 0) from the centre, q is (1.5, -0.5) and the result 1.0.
    const float qx = std::fabs(p.x - centre.x) - half.x + radius;
    const float qy = std::fabs(p.y - centre.y) - half.y + radius;
    const float outside = Vec2(std::max(qx, 0.0f), std::max(qy, 0.0f)).Length();
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Sdf::Segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = Dot(ba, ba);
    // Position of the nearest point along the segment, held between its ends. If a and b coincide
    // it stays 0 and the distance is to that point.
    const float h = len2 > 0 ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return (pa - ba * h).Length();
}

float Sdf::Capsule(Vec2 p, Vec2 a, Vec2 b, float radius) {
    return Segment(p, a, b) - radius;
}

float Sdf::Polygon(Vec2 p, const std::vector<Vec2>& v) {
    const size_t n = v.size();
    if (n < 3) return 1e9f;
    float d = Dot(p - v[0], p - v[0]);
    bool inside = false;
    // j trails i and starts at the last vertex, which closes the outline. d stays squared until
    // the return, so one square root is enough.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const float len2 = Dot(e, e);
        const float h = len2 > 0 ? std::clamp(Dot(w, e) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec2 b = w - e * h;
        d = std::min(d, Dot(b, b));
        // Even-odd crossing test along +x.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            // Only edges with ends on opposite sides of p.y get here, so the division above never
            // meets a zero height.
            inside = !inside;
        }
    }
    return inside ? -std::sqrt(d) : std::sqrt(d);
}

float Sdf::Arc(Vec2 p, Vec2 centre, float radius, float a0Deg, float a1Deg, float halfWidth) {
    const Vec2 q = p - centre;
    float a = std::atan2(q.y, q.x) * kRad2Deg;
    // Angle of q measured from a0, in [0, 360).
    float rel = std::fmod(a - a0Deg, 360.0f);
    if (rel < 0) rel += 360.0f;
    // The arc runs from a0 towards increasing angles: 118 to 178 spans 60 degrees. Equal angles or
    // a full turn give 0, treated as a whole ring.
    const float span = std::fmod(std::fmod(a1Deg - a0Deg, 360.0f) + 360.0f, 360.0f);
    if (rel <= span || span == 0.0f) return std::fabs(q.Length() - radius) - halfWidth;
    const Vec2 e0 = centre + Vec2(std::cos(a0Deg * kDeg2Rad), std::sin(a0Deg * kDeg2Rad)) * radius;
    const Vec2 e1 = centre + Vec2(std::cos(a1Deg * kDeg2Rad), std::sin(a1Deg * kDeg2Rad)) * radius;
    // Beyond the span the nearer end point counts, which rounds the ends.
    return std::min((p - e0).Length(), (p - e1).Length()) - halfWidth;
}

float Sdf::SmoothUnion(float a, float b, float k) {
    if (k <= 0) return std::min(a, b);
    // Once a and b differ by k or more, h is 0 or 1 and the result is the plain minimum. At a == b
    // the blend reaches deepest, k / 4 below both.
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}
