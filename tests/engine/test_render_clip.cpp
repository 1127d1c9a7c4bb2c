// Convex clipping of sprite quads against mask polygons, point containment and border detection.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ConvexClip.h"

namespace {
// Checks the convex polygon clipper by cutting small shapes against masks and comparing area,
// point count, winding and border hits with known values. Rect lists its corners counter-clockwise
// with y up, and Reversed flips a polygon's order, so the same shapes exercise both windings.
// Clip's output is passed on to Area, SignedArea, Contains and OnBorder, so those checks depend on
// the clipper and the helpers together.
std::vector<Vec2> Rect(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
std::vector<Vec2> Reversed(std::vector<Vec2> p) {
    return {p.rbegin(), p.rend()};
}
}  // namespace

TEST(ConvexClip, AreaOfClippedQuadMatchesTheOverlap) {
    const std::vector<Vec2> mask = Rect(0, 0, 4, 4);
    // A diamond mask: |x| + |y| <= 2, area 8.
    const std::vector<Vec2> diamond = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    struct Case {
        const char* name;
        std::vector<Vec2> subject;
        std::vector<Vec2> clip;
        float area;
        size_t points;  // 0 = do not check
    };
    // The diamond is 2 * (2 - y) wide at height y >= 0. The band from 0 to 1 is a trapezoid with
    // sides 4 and 2, area 3; the band from 1 to 3 keeps just the tip, a triangle of base 2 and
    // height 1, area 1.
    const Case cases[] = {
        {"fully inside", Rect(1, 1, 3, 2), mask, 2.0f, 4},
        {"fully outside", Rect(5, 5, 6, 6), mask, 0.0f, 0},
        {"touching an edge only", Rect(4, 0, 5, 4), mask, 0.0f, 0},
        {"covers the mask", Rect(-10, -10, 10, 10), mask, 16.0f, 4},
        {"half over the right edge", Rect(3, 1, 5, 3), mask, 2.0f, 4},
        {"over a corner", Rect(3, 3, 6, 6), mask, 1.0f, 4},
        {"wide band through the middle", Rect(-10, 1, 10, 2), mask, 4.0f, 4},
        {"band through a diamond", Rect(-10, 0, 10, 1), diamond, 3.0f, 4},
        {"diamond inside a big quad", Rect(-10, -10, 10, 10), diamond, 8.0f, 4},
        {"band across the diamond's tip", Rect(-10, 1, 10, 3), diamond, 1.0f, 3},
        {"clockwise mask", Rect(3, 1, 5, 3), Reversed(mask), 2.0f, 4},
        {"clockwise subject", Reversed(Rect(3, 3, 6, 6)), mask, 1.0f, 4},
    };
    for (const Case& c : cases) {
        const std::vector<Vec2> out = ConvexClip::Clip(c.subject, c.clip);
        EXPECT_NEAR(ConvexClip::Area(out), c.area, 1e-4f) << c.name;
        // A flat sliver would also have zero area, so an empty result is required separately.
        if (c.area == 0) {
            EXPECT_TRUE(out.empty()) << c.name;
        }
        if (c.points) {
            EXPECT_EQ(out.size(), c.points) << c.name;
        }
        // Every output point lies inside the clip polygon (within rounding).
        for (Vec2 p : out) {
            // Scaling pulls a point towards the origin, which is a corner of the square mask and
            // the centre of the diamond. A point that rounding left just past a far edge comes
            // back inside: 4.00001 becomes about 3.99997.
            const bool inside = ConvexClip::Contains(c.clip, p) || ConvexClip::Contains(c.clip, p * 0.99999f);
            EXPECT_TRUE(inside) << c.name << " point " << p.x << "," << p.y;
        }
    }
}

TEST(ConvexClip, KeepsTheSubjectsWinding) {
    const std::vector<Vec2> mask = Rect(0, 0, 4, 4);
    const auto ccw = ConvexClip::Clip(Rect(3, 1, 5, 3), mask);
    const auto cw = ConvexClip::Clip(Reversed(Rect(3, 1, 5, 3)), Reversed(mask));
    // A positive signed area means counter-clockwise, a negative one clockwise.
    EXPECT_GT(ConvexClip::SignedArea(ccw.data(), static_cast<int>(ccw.size())), 0);
    EXPECT_LT(ConvexClip::SignedArea(cw.data(), static_cast<int>(cw.size())), 0);
}

// Each input encloses no area in its own way: a subject of two points, a mask whose points lie on
// one line, and a rectangle whose left and right sides coincide.
TEST(ConvexClip, DegenerateInputsGiveNothing) {
    const std::vector<Vec2> mask = Rect(0, 0, 4, 4);
    EXPECT_TRUE(ConvexClip::Clip({{0, 0}, {1, 1}}, mask).empty());
    EXPECT_TRUE(ConvexClip::Clip(Rect(1, 1, 2, 2), {{0, 0}, {1, 1}, {2, 2}}).empty());  // flat mask
    EXPECT_TRUE(ConvexClip::Clip(Rect(1, 1, 1, 3), mask).empty());                      // zero-width quad
}

TEST(ConvexClip, ContainsIncludesTheBorderForEitherWinding) {
    const std::vector<Vec2> mask = Rect(0, 0, 4, 2);
    struct Case {
        Vec2 p;
        bool inside;
    };
    // Corners and edge points count as inside, while a point 0.01 beyond an edge does not, which
    // bounds any tolerance.
    const Case cases[] = {
        {{2, 1}, true}, {{0, 0}, true}, {{4, 1}, true}, {{4.01f, 1}, false}, {{2, -0.01f}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ConvexClip::Contains(mask, c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(ConvexClip::Contains(Reversed(mask), c.p), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST(ConvexClip, OnBorderFindsOnlySegmentsAlongTheMaskEdges) {
    const std::vector<Vec2> mask = {{-1, -2}, {1, -2}, {1.2f, 2}, {-1.2f, 2}};  // a slightly flared tube
    // The mask's half-width is 1.1 at y = 0 and 1.125 at y = 0.5, so the band is cut along both
    // sloping sides while its top and bottom run through the mask's interior.
    const auto band = ConvexClip::Clip(Rect(-5, 0, 5, 0.5f), mask);
    ASSERT_EQ(band.size(), 4u);
    int onBorder = 0;
    for (size_t i = 0; i < band.size(); ++i) {
        const Vec2 a = band[i], b = band[(i + 1) % band.size()];
        const bool horizontal = std::fabs(a.y - b.y) < 1e-6f;
        const bool border = ConvexClip::OnBorder(a, b, mask.data(), static_cast<int>(mask.size()), 1e-4f);
        // Each edge must be exactly one of the two: horizontal, from the subject, or on the
        // border, from the mask.
        EXPECT_NE(horizontal, border) << "edge " << i;
        onBorder += border ? 1 : 0;
    }
    EXPECT_EQ(onBorder, 2);
}
