// Plain maths types shared by the engine and the game: vectors, colours, 2D affine matrices.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vec2 can stand wherever a Vec3 is expected; z becomes 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Straight (not premultiplied) RGBA, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // Channels are not clamped: 255 maps to 1, 51 to 0.2, and a value above 255 ends up above 1.
    static constexpr Color RGB8(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    // Tints channel by channel, alpha included, so White leaves the other colour unchanged.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float na) const { return {r, g, b, na}; }
    // `t` is not clamped; outside 0..1 the result runs past `p` or `q`.
    static Color Lerp(Color p, Color q, float t) {
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    // White with no alpha rather than black: with straight alpha, a Lerp between this and White
    // changes only the opacity and never darkens.
    static constexpr Color Clear() { return {1, 1, 1, 0}; }
};

// 2D affine transform: [a c tx; b d ty].
struct Affine2 {
    // Defaults give the identity. The fields are stored column by column, and the brace
    // initialisers below depend on this order.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // Scales first, then rotates, then translates. With t = (10, 0), 90 degrees and scale 2, the
    // point (1, 0) goes to (2, 0), then (0, 2), then (10, 2).
    static Affine2 TRS(Vec2 t, float rotDeg, Vec2 s) {
        const float r = rotDeg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    // The right-hand transform acts first: (A * B).Apply(p) equals A.Apply(B.Apply(p)), so a
    // parent goes on the left.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, as suits directions and offsets.
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 Inverse() const {
        const float det = a * d - b * c;
        // A transform that flattens the plane has no inverse; 0 here makes the result all zeros
        // instead of infinities.
        const float id = det != 0 ? 1.0f / det : 0.0f;
        Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
        // Needs the inverted 2x2 part already in `r`. For scale 2 and tx 10, r.a is 0.5 and r.tx
        // is -5, so 3 maps to 16 and back to 3.
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    // The angle of the transformed x axis, in -180..180.
    float RotationDeg() const { return std::atan2(b, a) * kRad2Deg; }
    // Lengths of the two columns, so a mirrored axis still reads as a positive scale.
    Vec2 Scale() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }
};

namespace mathf {
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Returns `target` itself once it is within reach, so repeated steps never overshoot: from 0 to 1
// by 0.3 gives 0.3, 0.6, 0.9, 1.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// Shortest signed difference from `from` to `to` in degrees, in (-180, 180].
inline float DeltaAngle(float from, float to) {
    // fmod keeps the sign of the difference, leaving it within one turn, so a single correction is
    // enough: from 350 to 10 gives -340, then 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
}  // namespace mathf
