// The water palette stays readable: every pair of colours is far apart for normal vision and for
// simulated deuteranopia and protanopia (tritanopia is reported and held to a looser bound).
//
// Thresholds, in CIEDE2000: about 1 is a just-noticeable difference on a large patch; 5 reads as a
// different shade at a glance; 10 as a clearly different colour even on small bands next to each
// other. Normal vision must see every pair as a different colour family (>= 20). A dichromat sees
// only lightness and a blue-yellow axis, so 10 there is the bar for "never confused". Tritanopia is
// rare (about 1 in 10 000) and the palette is not tuned for it, but it must stay above 7.
#include <gtest/gtest.h>

#include <cstdio>

#include "art/ColorVision.h"
#include "art/Palette.h"

namespace {
struct VisionCase {
    VisionType type;
    float minDeltaE;
};

const VisionCase kCases[] = {
    {VisionType::Normal, 20.0f},
    {VisionType::Deuteranopia, 10.0f},
    {VisionType::Protanopia, 10.0f},
    {VisionType::Tritanopia, 7.0f},
};
}  // namespace

TEST(Palette, HasAtLeastTwelveOpaqueColours) {
    ASSERT_GE(Palette::Count(), 12);
    ASSERT_EQ(static_cast<int>(Palette::Colors().size()), Palette::Count());
    for (int i = 0; i < Palette::Count(); ++i) EXPECT_EQ(Palette::Get(i).a, 1.0f) << Palette::Name(i);
}

TEST(Palette, FirstColoursAreFixedForever) {
    // Level files name colours by index: these must never move.
    const char* expected[] = {"red",  "blue", "yellow", "green", "purple", "orange",
                              "pink", "sky",  "teal",   "brown", "mint",   "navy"};
    for (int i = 0; i < 12; ++i) EXPECT_STREQ(Palette::Name(i), expected[i]) << i;
    EXPECT_EQ(Palette::Get(0), Color::RGB8(0xF2, 0x40, 0x38));
    EXPECT_EQ(Palette::Get(1), Color::RGB8(0x3C, 0x80, 0xF4));
    EXPECT_EQ(Palette::Get(2), Color::RGB8(0xFF, 0xDB, 0x38));
}

TEST(Palette, EveryPairStaysApartForEachVision) {
    for (const auto& vc : kCases) {
        float worst = 1e9f;
        int wi = -1, wj = -1;
        for (int i = 0; i < Palette::Count(); ++i) {
            for (int j = i + 1; j < Palette::Count(); ++j) {
                const float d = ColorVision::Difference(Palette::Get(i), Palette::Get(j), vc.type);
                if (d < worst) {
                    worst = d;
                    wi = i;
                    wj = j;
                }
            }
        }
        std::printf("%-13s min dE2000 %5.2f (%s / %s)\n", ColorVision::Name(vc.type), worst,
                    Palette::Name(wi), Palette::Name(wj));
        EXPECT_GE(worst, vc.minDeltaE)
            << ColorVision::Name(vc.type) << ": " << Palette::Name(wi) << " vs " << Palette::Name(wj);
    }
}

TEST(Palette, SurfaceShadeIsLighterAndSameHue) {
    for (int i = 0; i < Palette::Count(); ++i) {
        const Vec3 base = ColorVision::ToLab(Palette::Get(i));
        const Vec3 top = ColorVision::ToLab(Palette::Surface(i));
        // Lighter (yellow and mint are near the top already and gain less), but still its own colour.
        EXPECT_GT(top.x, base.x + 3.0f) << Palette::Name(i);
        const float d = ColorVision::DeltaE2000(base, top);
        EXPECT_GT(d, 2.0f) << Palette::Name(i);
        EXPECT_LT(d, 12.0f) << Palette::Name(i);
    }
}

TEST(Palette, OutOfRangeIdsWrapInsteadOfFailing) {
    EXPECT_EQ(Palette::Get(Palette::Count()), Palette::Get(0));
    EXPECT_EQ(Palette::Get(-1), Palette::Get(Palette::Count() - 1));
}

// The colour maths itself, against published reference values.
TEST(ColorVision, DeltaE2000MatchesSharmaReferencePairs) {
    struct Pair {
        Vec3 a, b;
        float expected;
    };
    // From Sharma, Wu and Dalal (2005), table 1.
    const Pair pairs[] = {
        {{50.0f, 2.6772f, -79.7751f}, {50.0f, 0.0f, -82.7485f}, 2.0425f},
        {{50.0f, 2.5f, 0.0f}, {50.0f, 0.0f, -2.5f}, 4.3065f},
        {{50.0f, 2.5f, 0.0f}, {73.0f, 25.0f, -18.0f}, 27.1492f},
        {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644f},
        {{22.7233f, 20.0904f, -46.6940f}, {23.0331f, 14.9730f, -42.5619f}, 2.0373f},
        {{2.0776f, 0.0795f, -1.1350f}, {0.9033f, -0.0636f, -0.5514f}, 0.9082f},
    };
    for (const auto& p : pairs) EXPECT_NEAR(ColorVision::DeltaE2000(p.a, p.b), p.expected, 1e-3f);
}

TEST(ColorVision, LabOfPrimariesAndSimulationFixedPoints) {
    const Vec3 white = ColorVision::ToLab({1, 1, 1, 1});
    EXPECT_NEAR(white.x, 100.0f, 0.05f);
    EXPECT_NEAR(white.y, 0.0f, 0.05f);
    EXPECT_NEAR(white.z, 0.0f, 0.05f);
    for (const Color c : {Color::RGB8(12, 200, 90), Color::RGB8(250, 20, 180), Color::RGB8(40, 40, 60)}) {
        const Color back = ColorVision::FromLab(ColorVision::ToLab(c));
        EXPECT_NEAR(back.r, c.r, 2e-3f);
        EXPECT_NEAR(back.g, c.g, 2e-3f);
        EXPECT_NEAR(back.b, c.b, 2e-3f);
    }
    const Vec3 red = ColorVision::ToLab({1, 0, 0, 1});
    EXPECT_NEAR(red.x, 53.24f, 0.05f);
    EXPECT_NEAR(red.y, 80.09f, 0.1f);
    EXPECT_NEAR(red.z, 67.20f, 0.1f);
    // Greys look the same to everyone; red and green collapse for a deuteranope.
    for (VisionType t : {VisionType::Deuteranopia, VisionType::Protanopia, VisionType::Tritanopia}) {
        const Color g = ColorVision::Simulate({0.5f, 0.5f, 0.5f, 1}, t);
        EXPECT_NEAR(g.r, 0.5f, 0.01f);
        EXPECT_NEAR(g.g, 0.5f, 0.01f);
        EXPECT_NEAR(g.b, 0.5f, 0.01f);
    }
    const float normal =
        ColorVision::Difference(Color::RGB8(200, 60, 40), Color::RGB8(80, 150, 40), VisionType::Normal);
    const float deut =
        ColorVision::Difference(Color::RGB8(200, 60, 40), Color::RGB8(80, 150, 40), VisionType::Deuteranopia);
    EXPECT_LT(deut, normal * 0.5f);
}
