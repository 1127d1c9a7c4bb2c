// Symbol shapes: simple, bold silhouettes that differ in outline, not just in size.
#include "art/Symbols.h"

#include "art/Painter.h"
#include "art/Palette.h"

namespace {
// Turns a symbol number into a signed distance in a -1..1 square, then rasterises that distance
// into a small image. Outlines come from circles, boxes, capsules and polygons joined by minimum,
// smooth union or subtraction. Subtracting a constant from a distance grows the shape and rounds
// its outer corners, which is used both for finishing the outlines and for the dark rim. The image
// is painted in two passes over the same distance function, rim first.
constexpr float kPi = 3.14159265f;

float Star(Vec2 p, int points, float outer, float inner) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at the top and alternates outer and inner radius: five points make ten vertices
        // 36 degrees apart.
        const float a = kPi / 2 + i * kPi / points;
        const float r = i % 2 ? inner : outer;
        v.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return Sdf::Polygon(p, v);
}

float RegularPolygon(Vec2 p, int sides, float r, float turnDeg) {
    std::vector<Vec2> v;
    for (int i = 0; i < sides; ++i) {
        // r reaches to the corners, not the sides. A turn of 90 degrees puts the first corner on
        // top, so three sides stand on a flat base and four make a diamond.
        const float a = turnDeg * kDeg2Rad + i * 2 * kPi / sides;
        v.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return Sdf::Polygon(p, v);
}

float Heart(Vec2 p) {
    const float lobes =
        std::min(Sdf::Circle(p, {-0.32f, 0.22f}, 0.36f), Sdf::Circle(p, {0.32f, 0.22f}, 0.36f));
    const float point = Sdf::Polygon(p, {{-0.64f, 0.12f}, {0.64f, 0.12f}, {0.0f, -0.72f}});
    // The small blend fills the creases where the circles meet the triangle.
    return Sdf::SmoothUnion(lobes, point, 0.06f);
}

float Moon(Vec2 p) {
    // The bite reaches about 0.91 from the centre, past the 0.66 disc, so the crescent opens to
    // the upper right.
    return Sdf::Subtract(Sdf::Circle(p, {0, 0}, 0.66f), Sdf::Circle(p, {0.32f, 0.22f}, 0.52f));
}

float Drop(Vec2 p) {
    const float body = Sdf::Circle(p, {0, -0.24f}, 0.50f);
    // The base corners lie just inside the circle, whose half width at that height is about 0.45,
    // so no step shows at the join.
    const float tip = Sdf::Polygon(p, {{0, 0.78f}, {-0.43f, -0.02f}, {0.43f, -0.02f}});
    return Sdf::SmoothUnion(body, tip, 0.08f);
}

float Bolt(Vec2 p) {
    return Sdf::Polygon(p, {{0.12f, 0.80f},
                            {-0.46f, -0.06f},
                            {-0.04f, -0.06f},
                            {-0.16f, -0.80f},
                            {0.46f, 0.10f},
                            {0.04f, 0.10f}}) -
           0.02f;
}
}  // namespace

int Symbols::Count() {
    return Palette::Count();
}

float Symbols::Distance(int id, Vec2 p) {
    // The remainder of a negative id is negative in C++, so the count is added and the remainder
    // taken again: with 14 symbols, -1 becomes 13.
    switch (((id % Count()) + Count()) % Count()) {
        case 0:
            return Sdf::Circle(p, {0, 0}, 0.50f);  // disc
        case 1:
            return Sdf::RoundedBox(p, {0, 0}, {0.62f, 0.62f}, 0.08f);  // square
        case 2:
            return RegularPolygon(p, 3, 0.74f, 90.0f) - 0.04f;  // triangle
        case 3:
            return RegularPolygon(p, 4, 0.74f, 90.0f) - 0.03f;  // diamond
        case 4:
            return Star(p, 5, 0.78f, 0.34f) - 0.03f;  // star
        case 5:
            return Heart(p);  // heart
        case 6:
            return Sdf::Union(Sdf::RoundedBox(p, {0, 0}, {0.62f, 0.2f}, 0.06f),
                              Sdf::RoundedBox(p, {0, 0}, {0.2f, 0.62f}, 0.06f));  // plus
        case 7:
            // Distance to the circle line less a half thickness: a band from radius 0.33 to 0.67.
            return std::fabs(Sdf::Circle(p, {0, 0}, 0.5f)) - 0.17f;  // ring
        case 8:
            return Moon(p);  // crescent
        case 9:
            return std::min({Sdf::RoundedBox(p, {0, 0.48f}, {0.62f, 0.12f}, 0.1f),
                             Sdf::RoundedBox(p, {0, 0}, {0.62f, 0.12f}, 0.1f),
                             Sdf::RoundedBox(p, {0, -0.48f}, {0.62f, 0.12f}, 0.1f)});  // three bars
        case 10:
            return Drop(p);  // drop
        case 11:
            return Bolt(p);  // bolt
        case 12:
            return std::min(Sdf::Capsule(p, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.17f),
                            Sdf::Capsule(p, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.17f));  // cross
        default:
            // The tips pass the centre by 0.02 each, so the two triangles overlap and the knot
            // stays closed. Any wrapped id above 12 lands here, so a palette of more than 14
            // colours would repeat this shape.
            return std::min(Sdf::Polygon(p, {{-0.68f, 0.56f}, {0.02f, 0.0f}, {-0.68f, -0.56f}}),
                            Sdf::Polygon(p, {{0.68f, 0.56f}, {0.68f, -0.56f}, {-0.02f, 0.0f}})) -
                   0.05f;  // bow tie
    }
}

PixelImage Symbols::Make(int id, int size) {
    PixelImage img(size, size);
    Painter pt(img, {-1, -1}, {1, 1});
    const Color ink{0.08f, 0.10f, 0.18f, 0.55f};
    // Painted first so that the white shape covers its middle and leaves a rim 0.09 wide. Shapes
    // need that margin inside the square: the bolt's tip reaches 0.80 + 0.02 + 0.09 = 0.91.
    pt.Fill([id](Vec2 p) { return Distance(id, p) - 0.09f; }, ink, 2.0f);
    pt.Fill([id](Vec2 p) { return Distance(id, p); }, Color(1, 1, 1, 0.95f));
    return img;
}
