// Tube styles share the geometry the water model depends on, fit the board's spacing, and their
// pictures show glass where the walls are and let the water show through inside.
#include <gtest/gtest.h>

#include "art/TubeArt.h"

namespace {
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

bool Inside(const std::vector<Vec2>& poly, Vec2 p) {
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if (Cross(poly[i] - poly[j], p - poly[j]) < -1e-6f) return false;
    }
    return true;
}

float Area(const std::vector<Vec2>& poly) {
    float a = 0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) a += Cross(poly[j], poly[i]);
    return a * 0.5f;
}

// Alpha of a picture at a point of the tube's frame.
float AlphaAt(const TubeStyleArt& art, const PixelImage& img, Vec2 p) {
    const Vec2 topLeft = art.glassCenter + Vec2(-art.glassSize.x / 2, art.glassSize.y / 2);
    const int px = static_cast<int>((p.x - topLeft.x) * art.pixelsPerUnit);
    const int py = static_cast<int>((topLeft.y - p.y) * art.pixelsPerUnit);
    return img.Get(px, py).a;
}

class TubeStyles : public ::testing::TestWithParam<int> {
protected:
    static const std::vector<TubeStyleArt>& All() {
        static const std::vector<TubeStyleArt> all = TubeArt::MakeAll();
        return all;
    }
    const TubeStyleArt& art() const { return All()[GetParam()]; }
};
}  // namespace

TEST(TubeArt, OffersAtLeastThreeNamedStyles) {
    const auto all = TubeArt::MakeAll();
    ASSERT_GE(all.size(), 3u);
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i].name, all[j].name);
    }
    EXPECT_EQ(TubeArt::MakeStyle(99).name, all.back().name);  // ids out of range clamp
}

// Each style reads as its own shape: the outline of its glass (where it starts, row by row, and how
// far down it reaches) differs clearly from every other style's, while the inside is the same.
TEST(TubeArt, EveryStyleHasItsOwnSilhouette) {
    const auto all = TubeArt::MakeAll();
    auto outline = [](const PixelImage& img) {
        std::vector<int> first(static_cast<size_t>(img.height), -1);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width && first[static_cast<size_t>(y)] < 0; ++x)
                if (img.Get(x, y).a > 0.05f) first[static_cast<size_t>(y)] = x;
        return first;
    };
    // The outline over the height of the water and a little below it, as the eye compares shapes: each
    // row's place against the style's own middle row, so a wall a pixel thicker is not a new shape.
    std::vector<std::vector<int>> shapes;
    for (const auto& a : all) {
        const std::vector<int> first = outline(a.glass);
        const float top = a.glassCenter.y + a.glassSize.y / 2;
        const int from = static_cast<int>((top - 0.30f) * a.pixelsPerUnit);  // under the rim
        const int to = static_cast<int>((top + 4.30f) * a.pixelsPerUnit);    // the base below the water
        const int middle = first[static_cast<size_t>((from + to) / 2)];
        std::vector<int> shape;
        for (int y = from; y < to && y < a.glass.height; ++y)
            shape.push_back(first[static_cast<size_t>(y)] < 0 ? 99 : first[static_cast<size_t>(y)] - middle);
        shapes.push_back(shape);
    }
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            int differing = 0;
            for (size_t y = 0; y < shapes[i].size(); ++y)
                differing += std::abs(shapes[i][y] - shapes[j][y]) >= 2;
            EXPECT_GT(differing, 30) << all[i].name << " and " << all[j].name << " look alike";
        }
}

TEST_P(TubeStyles, PicturesHaveTheDeclaredSizeAndRealAlpha) {
    const auto& a = art();
    const int w = static_cast<int>(std::lround(a.glassSize.x * a.pixelsPerUnit));
    const int h = static_cast<int>(std::lround(a.glassSize.y * a.pixelsPerUnit));
    // The back is only a faint body; the glass and its front are clearly there.
    const std::pair<const PixelImage*, float> pictures[] = {
        {&a.glass, 0.5f}, {&a.back, 0.05f}, {&a.shine, 0.5f}};
    for (const auto& [img, alpha] : pictures) {
        EXPECT_EQ(img->width, w);
        EXPECT_EQ(img->height, h);
        EXPECT_GT(img->MaxAlpha(), alpha);
        EXPECT_EQ(img->Get(0, 0).a, 0.0f);  // corners of the picture are empty
        EXPECT_EQ(img->Get(w - 1, h - 1).a, 0.0f);
    }
    // The picture spans the glass from below the bottom to above the lip.
    EXPECT_LT(a.glassCenter.y - a.glassSize.y / 2, -4.05f);
    EXPECT_GT(a.glassCenter.y + a.glassSize.y / 2, a.tops[0].y);
}

TEST_P(TubeStyles, SharesTheWaterGeometry) {
    const auto& a = art();
    EXPECT_FLOAT_EQ(a.width, 1.16f);
    EXPECT_EQ(a.bottoms[0], Vec2(0.58f, -4.0f));
    EXPECT_EQ(a.bottoms[1], Vec2(-0.58f, -4.0f));
    EXPECT_GT(a.tops[0].x, 0.58f);
    EXPECT_FLOAT_EQ(a.tops[1].x, -a.tops[0].x);
    EXPECT_FLOAT_EQ(a.tops[0].y, a.tops[1].y);
    EXPECT_GE(a.tops[0].y, 0.35f);
    EXPECT_LE(a.tops[0].y, 0.6f);
}

TEST_P(TubeStyles, InnerPolygonIsConvexCounterClockwiseAndHoldsTheWater) {
    const auto& poly = art().innerPolygon;
    ASSERT_GE(poly.size(), 4u);
    ASSERT_LE(poly.size(), 16u);
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()], c = poly[(i + 2) % poly.size()];
        EXPECT_GE(Cross(b - a, c - b), -1e-6f) << "turns clockwise at point " << (i + 1) % poly.size();
    }
    EXPECT_GT(Area(poly), 0.0f);
    // Every point of the four slots is inside, except within 0.2 of the two bottom corners.
    for (float y = -3.995f; y <= 0.0f; y += 0.05f) {
        for (float x = -0.575f; x <= 0.575f; x += 0.025f) {
            const bool corner = std::fabs(x) > 0.58f - 0.2f && y < -4.0f + 0.2f;
            if (!corner) {
                EXPECT_TRUE(Inside(poly, {x, y})) << x << ", " << y;
            }
        }
    }
    // Nothing lies outside the slots' columns or below the bottom, and the corners cost little water.
    for (const Vec2 p : poly) {
        EXPECT_LE(std::fabs(p.x), 0.58f + 1e-5f);
        EXPECT_GE(p.y, -4.0f - 1e-5f);
        EXPECT_LE(p.y, art().tops[0].y + 1e-5f);
    }
    const float rectangle = 1.16f * (poly[poly.size() - 1].y + 4.0f);
    EXPECT_LT(rectangle - Area(poly), 0.05f);
}

TEST_P(TubeStyles, GlassFitsTheTightestSpacing) {
    const auto& a = art();
    EXPECT_LE(a.outerWidth, 1.34f);
    // Measure the picture itself: columns holding anything visible.
    int first = a.glass.width, last = -1;
    for (int x = 0; x < a.glass.width; ++x) {
        for (int y = 0; y < a.glass.height; ++y) {
            if (a.glass.Get(x, y).a > 0.02f) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    EXPECT_LE((last - first + 1) / a.pixelsPerUnit, 1.34f + 0.02f);
}

TEST_P(TubeStyles, WallsShowAndTheInsideStaysClear) {
    const auto& a = art();
    // Well inside: faint. On the walls: clearly there. Far outside: nothing.
    EXPECT_LT(AlphaAt(a, a.glass, {0.1f, -2.0f}), 0.3f);
    EXPECT_GT(AlphaAt(a, a.glass, {0.0f, -2.0f}), 0.0f);
    EXPECT_GT(AlphaAt(a, a.glass, {0.605f, -2.0f}), 0.25f);
    EXPECT_GT(AlphaAt(a, a.glass, {-0.605f, -2.0f}), 0.25f);
    EXPECT_GT(AlphaAt(a, a.glass, {0.0f, -4.03f}), 0.25f);
    EXPECT_EQ(AlphaAt(a, a.glass, {0.69f, -2.0f}), 0.0f);
    // The shine is what lies over the water: it must not hide it.
    EXPECT_LT(AlphaAt(a, a.shine, {0.1f, -2.0f}), 0.2f);
}

TEST_P(TubeStyles, TheSilhouetteIsTheSameOnBothSides) {
    // Row by row the glass starts as far in from the left edge of the picture as it ends from the right
    // one: a wall that steps out by a pixel on one side only shows as a notch in the outline.
    const auto& a = art();
    const PixelImage& img = a.glass;
    int asymmetric = 0;
    for (int y = 0; y < img.height; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < img.width; ++x)
            if (img.Get(x, y).a > 0.05f) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        const int fromRight = img.width - 1 - last;
        if (std::abs(first - fromRight) > 0) {
            if (++asymmetric <= 3)
                ADD_FAILURE() << a.name << " row " << y << ": " << first << " vs " << fromRight;
        }
    }
    EXPECT_EQ(asymmetric, 0) << a.name;
}

INSTANTIATE_TEST_SUITE_P(AllStyles, TubeStyles, ::testing::Range(0, TubeArt::StyleCount()));
