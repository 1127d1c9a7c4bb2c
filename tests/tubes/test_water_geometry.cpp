// The level water: band placement upright, slightly tilted and steeply tilted, the lip limit, the drawn
// fill, and the pour angles every style derives from its shape.
#include <gtest/gtest.h>

#include <cmath>

#include "TubeFixture.h"
#include "engine/SpriteRenderer.h"

namespace {
constexpr int R = 0, B = 1;

float WorldY(const GameObject* o) {
    return o->transform().position().y;
}

void TiltTo(Tube* t, float signedDegrees) {
    t->transform().SetRotation(signedDegrees);
    t->waterBehaves();
}
}  // namespace

TEST_F(TubeTest, TriangleModelAtEightyDegrees) {
    float wallLeg = 0, bottomLeg = 0;
    const float half = WaterLayer::TriangleHalfHeight(1.16f, 80.0f, &wallLeg, &bottomLeg);
    EXPECT_NEAR(wallLeg, 3.627f, 0.001f);
    EXPECT_NEAR(bottomLeg, 0.640f, 0.001f);
    EXPECT_NEAR(1.16f / half, 3.683f, 0.001f);
    EXPECT_NEAR(2 * half, 0.630f, 0.001f);
    EXPECT_NEAR(WaterLayer::ChangedAngleFor(1.16f), 59.89f, 0.01f);
    EXPECT_FLOAT_EQ(WaterLayer::TriangleHalfHeight(1.16f, 90.0f), 0.0f);

    // The same numbers on a full tube tilted 80 degrees clockwise: the lowest band's surface sits 0.630
    // above the lower corner and every band adds 0.315 to the stack.
    Tube* t = MakeTube({R, B, R, B});
    TiltTo(t, -80.0f);
    EXPECT_EQ(t->bottom, t->bottoms[0]);
    const float corner = WorldY(t->bottom);
    const float lip = WorldY(t->top);
    EXPECT_NEAR(WorldY(t->waterLayers[3]->gameObject()) - corner, 0.630f, 0.001f);
    EXPECT_NEAR(t->t_depth, 4 * 0.315f, 0.002f);
    EXPECT_NEAR(t->waterLayers[3]->y, 3.627f, 0.001f);
    EXPECT_NEAR(t->waterLayers[3]->x, 0.640f, 0.001f);
    for (int i = 0; i < 4; ++i) {
        const float unclamped = corner + (5 - i) * 0.315f;
        EXPECT_NEAR(WorldY(t->waterLayers[i]->gameObject()), std::min(unclamped, lip), 0.002f)
            << "slot " << i;
        EXPECT_NEAR(t->waterLayers[i]->transform().rotation(), 0.0f, 1e-3f);
    }
}

TEST_F(TubeTest, UprightFullTubeStacksItsBandsSlotBySlot) {
    Tube* t = MakeTube({R, B, R, B}, {1.5f, -2.0f});
    h.Frames(1);
    const float expected[4] = {0, -1, -2, -3};  // slots 0..3 in the tube's frame
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(WorldY(t->waterLayers[i]->gameObject()) - (-2.0f), expected[i], 1e-5f) << "slot " << i;
    EXPECT_FLOAT_EQ(t->totalVolume - 4, 0.0f) << "where the wave would ride on a full tube";
    EXPECT_FLOAT_EQ(t->angle, 0.0f);
}

TEST_F(TubeTest, SlightTiltKeepsBandsOnTheAxisLevelAndUnderTheLip) {
    struct Case {
        Slots slots;
        float tilt;
    } cases[] = {{{R, B, R, B}, -30}, {{_, B, R, B}, -55}, {{_, _, R, B}, 45}, {{R, R, R, R}, 59}};
    for (const Case& c : cases) {
        Tube* t = MakeTube(c.slots);
        TiltTo(t, c.tilt);
        ASSERT_LE(t->angle, t->waterLayers[0]->changedAngle);
        const float lip = WorldY(t->top);
        float depth = 0;
        for (int i = 3; i >= 0; --i) {
            WaterLayer* l = t->waterLayers[i];
            const Vec2 onAxis = t->transform().TransformPoint({0, l->currentVolume() + depth - 4});
            depth += l->currentVolume();
            const Vec2 at = l->transform().position().xy();
            EXPECT_NEAR(at.x, onAxis.x, 1e-4f);
            EXPECT_NEAR(at.y, std::min(onAxis.y, lip), 1e-4f);
            EXPECT_LE(at.y, lip + 1e-5f);
            EXPECT_NEAR(l->transform().rotation(), 0.0f, 1e-3f);
        }
    }
}

TEST_F(TubeTest, FillGrowsAtItsSpeedAndSnapsToFull) {
    Tube* t = MakeTube({_, _, _, R});
    WaterLayer* l = t->waterLayers[2];
    l->Prepare(R);
    l->Fill(1.0f / 0.45f);
    int frames = 0;
    float last = 0;
    while (l->filling && frames < 100) {
        h.Frames(1);
        ++frames;
        EXPECT_GE(l->currentVolume(), last);
        EXPECT_LE(l->currentVolume(), 1.0f);
        last = l->currentVolume();
    }
    EXPECT_EQ(l->currentVolume(), 1.0f) << "exactly full once within 0.005";
    EXPECT_NEAR(frames / 60.0f, 0.45f, 1.5f / 60.0f);
    EXPECT_FLOAT_EQ(l->spriteRenderer->size.x, WaterLayer::kBandWidth);

    // Within 0.005 of the target the band is done at once.
    WaterLayer* m = t->waterLayers[1];
    m->Prepare(B);
    m->SetCurrentVolume(0.996f);
    m->Fill(0.001f);
    h.Frames(1);
    EXPECT_EQ(m->currentVolume(), 1.0f);
    EXPECT_FALSE(m->filling);
}

TEST_F(TubeTest, EveryStyleReachesTheLipAtItsStartAngleAndStaysAtOrBelowNinety) {
    for (int style = 0; style < TubeStyles::Count(); ++style) {
        const auto& g = TubeStyles::GeometryOf(style);
        const auto& a = TubeStyles::AnglesOf(style);
        for (int e = 0; e < 4; ++e) {
            const float start = a.startWatering[e];
            EXPECT_GE(start, 0.0f);
            EXPECT_LE(start, 90.0f);
            for (int side = 0; side < 2; ++side) {
                const int slots = 4 - e;
                // At the start angle the surface has reached the lip; a little earlier it had not.
                EXPECT_GE(TubeStyles::SurfaceHeight(g, side, slots, start) + 1e-4f,
                          TubeStyles::LipHeight(g, side, start))
                    << TubeStyles::Name(style) << " empty " << e;
                if (start > 0.5f) {
                    EXPECT_LT(TubeStyles::SurfaceHeight(g, side, slots, start - 0.5f),
                              TubeStyles::LipHeight(g, side, start - 0.5f))
                        << TubeStyles::Name(style) << " empty " << e;
                }
            }
            // Every pour tilts further than it started: dry angle of its last slot beyond the start.
            for (int amount = 1; e + amount <= 4; ++amount)
                EXPECT_GT(a.dry[e + amount - 1], start) << TubeStyles::Name(style) << " empty " << e;
        }
        for (int k = 0; k < 4; ++k) EXPECT_LE(a.dry[k], 90.0f) << TubeStyles::Name(style);
        for (int k = 1; k < 4; ++k) EXPECT_GT(a.startWatering[k], a.startWatering[k - 1]);
    }
}

TEST_F(TubeTest, AtTheStartAngleTheTopBandTouchesTheLip) {
    for (int style = 0; style < TubeStyles::Count(); ++style) {
        for (int e = 0; e < 4; ++e) {
            Slots slots{R, R, R, R};
            for (int i = 0; i < e; ++i) slots[i] = _;
            Tube* t = MakeTube(slots, {0, 0}, style);
            const float start = TubeStyles::AnglesOf(style).startWatering[e];
            TiltTo(t, -(start - 0.3f));
            EXPECT_LT(WorldY(t->waterLayers[e]->gameObject()), WorldY(t->top) - 1e-4f)
                << TubeStyles::Name(style) << " empty " << e << ": not yet at the lip";
            TiltTo(t, -start);
            EXPECT_NEAR(WorldY(t->waterLayers[e]->gameObject()), WorldY(t->top), 1e-3f)
                << TubeStyles::Name(style) << " empty " << e;
            t->Reset();
        }
    }
}

TEST_F(TubeTest, AtTheDryAngleThePouredWaterHasLeft) {
    // After pouring down to slot k, the slots above the rest sit on the lip, under the rest's top band,
    // or (the last slot) below the lowest glass.
    for (int style = 0; style < TubeStyles::Count(); ++style) {
        const auto& a = TubeStyles::AnglesOf(style);
        for (int k = 0; k < 3; ++k) {
            Tube* t = MakeTube({R, B, R, B}, {0, 0}, style);
            TiltTo(t, -a.dry[k]);
            const float lip = WorldY(t->top);
            EXPECT_NEAR(WorldY(t->waterLayers[k + 1]->gameObject()), lip, 0.01f)
                << TubeStyles::Name(style) << " " << k;
            for (int i = 0; i <= k; ++i) EXPECT_NEAR(WorldY(t->waterLayers[i]->gameObject()), lip, 1e-4f);
            t->Reset();
        }
        Tube* t = MakeTube({_, _, _, R}, {0, 0}, style);
        TiltTo(t, -a.dry[3]);
        const auto& poly = TubeStyles::GeometryOf(style).innerPolygon;
        float lowest = INFINITY;
        for (Vec2 p : poly) lowest = std::min(lowest, t->transform().TransformPoint(p).y);
        EXPECT_LE(WorldY(t->waterLayers[3]->gameObject()), lowest + 1e-3f) << TubeStyles::Name(style);
    }
}

TEST_F(TubeTest, BandSpriteAlwaysMatchesItsDrawnHeight) {
    // A tube straight from its pool has never held water: its bands must still draw nothing when a pour
    // reserves them, or a tilted receiver would show water that has not arrived yet.
    struct Case {
        const char* name;
        Slots slots;
        int slot;
    } cases[] = {
        {"bottom slot of a new empty tube", {_, _, _, _}, 3},
        {"slot above water in a new tube", {_, _, R, B}, 1},
        {"top slot of a new tube", {_, R, B, R}, 0},
    };
    for (const Case& c : cases) {
        Tube* t = MakeTube(c.slots);
        WaterLayer* l = t->waterLayers[c.slot];
        l->Prepare(R);
        EXPECT_TRUE(l->spriteRenderer->enabled()) << c.name;
        EXPECT_EQ(l->currentVolume(), 0.0f) << c.name;
        EXPECT_EQ(l->spriteRenderer->size.y, 0.0f) << c.name << ": a reserved band draws nothing yet";
        EXPECT_EQ(l->waterSize.y, 0.0f) << c.name;
        l->Fill(1.0f / 0.45f);
        h.Frames(3);
        EXPECT_NEAR(l->spriteRenderer->size.y - l->footDepth, l->currentVolume(), 1e-6f) << c.name;
        l->PourOut();
        l->SetData(B);
        EXPECT_NEAR(l->spriteRenderer->size.y - l->footDepth, 1.0f, 1e-6f) << c.name;
    }
}
