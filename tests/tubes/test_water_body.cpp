// The water as one body: a run of one colour shares one shading with no step where two of its bands
// meet, a new colour starts its own, and the gloss rides on the top surface; upright, tilted, filling
// and in every style. Also the pixels: a tube of one colour drawn by the software renderer has no seam.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TubeFixture.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "tubes/WaterBody.h"

namespace {
constexpr int R = 0, B = 1;

// The shading coordinate a band shows at world height y (v grows downward through its picture).
float ShadeAt(const WaterLayer* l, float y) {
    const SpriteRenderer* sr = l->spriteRenderer;
    const float along = (l->pos.y - y) / sr->size.y;
    return sr->uvMin.y + (sr->uvMax.y - sr->uvMin.y) * along;
}

struct BodyCase {
    const char* name;
    Slots slots;
    float tilt;       // signed degrees
    float fillTopTo;  // < 0: no fill; otherwise the top slot with water is drawn at this height
    int style;
};

// Checks every rule of the body on a placed tube; `what` names the case in failures.
void ExpectOneBody(const Tube* t, const std::string& what) {
    const auto& L = t->waterLayers;
    int highest = -1;
    for (int i = 3; i >= 0; --i) {
        const WaterLayer* l = L[i];
        if (!WaterBody::ShowsWater(l)) continue;
        highest = i;
        const SpriteRenderer* sr = l->spriteRenderer;
        EXPECT_GE(sr->uvMin.y, -1e-5f) << what << " slot " << i;
        EXPECT_LE(sr->uvMax.y, 1 + 1e-5f) << what << " slot " << i;
        const bool sameAbove = i > 0 && WaterBody::ShowsWater(L[i - 1]) && L[i - 1]->colorID == l->colorID;
        const bool sameBelow = i < 3 && WaterBody::ShowsWater(L[i + 1]) && L[i + 1]->colorID == l->colorID;
        if (!sameAbove) {
            // The top of a run starts the shading afresh: a colour change keeps its own light edge.
            EXPECT_NEAR(sr->uvMin.y, 0.0f, 1e-4f) << what << " slot " << i << " tops its run";
        } else {
            // Where this band's surface meets the band above, both show the same shade: no seam.
            const float y = l->pos.y;
            EXPECT_NEAR(ShadeAt(L[i - 1], y), ShadeAt(l, y), 1e-3f) << what << " seam over slot " << i;
        }
        if (!sameBelow) {
            EXPECT_NEAR(sr->uvMax.y, 1.0f, 1e-4f) << what << " slot " << i << " ends its run";
        }
    }
    ASSERT_NE(t->body, nullptr);
    ASSERT_NE(t->body->gloss, nullptr);
    EXPECT_EQ(t->body->gloss->enabled(), highest >= 0) << what;
    if (highest >= 0) {
        const Vec2 g = t->body->gloss->transform().position().xy();
        EXPECT_NEAR(g.y, L[highest]->pos.y, 1e-4f) << what << ": the gloss sits on the surface";
        EXPECT_NEAR(t->body->gloss->transform().rotation(), 0.0f, 1e-3f) << what << ": and is level";
    }
}
}  // namespace

TEST_F(TubeTest, WaterDrawsAsOneBodyPerColour) {
    std::vector<BodyCase> cases = {
        {"full, one colour", {R, R, R, R}, 0, -1, 0},
        {"two colours, two each", {R, R, B, B}, 0, -1, 0},
        {"alternating", {R, B, R, B}, 0, -1, 0},
        {"three of one over the bottom", {_, R, R, B}, 0, -1, 0},
        {"one unit", {_, _, _, B}, 0, -1, 0},
        {"empty", {_, _, _, _}, 0, -1, 0},
        {"slight tilt", {_, R, R, R}, -40, -1, 0},
        {"tilted past the triangle angle", {R, R, B, B}, 80, -1, 0},
        {"mid-fill on the same colour", {_, R, R, R}, 0, 0.4f, 0},
        {"mid-fill on another colour", {_, B, R, R}, 0, 0.4f, 0},
    };
    for (int style = 1; style < TubeStyles::Count(); ++style) {
        cases.push_back({"full, another style", {R, R, R, R}, 0, -1, style});
        cases.push_back({"tilted, another style", {_, B, B, R}, -50, 0.6f, style});
    }
    for (const BodyCase& c : cases) {
        Tube* t = MakeTube(c.slots, {0, 0}, c.style);
        if (c.fillTopTo >= 0) {
            for (int i = 0; i < 4; ++i)
                if (WaterBody::ShowsWater(t->waterLayers[i])) {
                    t->waterLayers[i]->SetCurrentVolume(c.fillTopTo);
                    break;
                }
        }
        t->transform().SetRotation(c.tilt);
        t->waterBehaves();
        ExpectOneBody(t, std::string(c.name) + " (" + TubeStyles::Name(c.style) + ")");
    }
}

TEST_F(TubeTest, ABodyStaysWholeThroughARealPour) {
    // Every frame of a pour onto the same colour, giver and receiver alike.
    Tube* giver = MakeTube({_, _, R, R}, {-1.5f, 0});
    Tube* receiver = MakeTube({_, _, R, R}, {1.5f, 0});
    giver->Prepare();
    h.Seconds(0.3f);
    giver->TranslateWater(receiver, giver->PourableAmount(receiver));
    for (int frame = 0; frame < 240; ++frame) {
        h.Frames(1);
        ExpectOneBody(giver, "giver, frame " + std::to_string(frame));
        ExpectOneBody(receiver, "receiver, frame " + std::to_string(frame));
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(receiver->Slots(), (Slots{R, R, R, R}));
}

TEST_F(TubeTest, ATubeOfOneColourDrawsWithoutASeam) {
    constexpr int kW = 216, kH = 384;  // 20 px a world unit
    if (!App::InitHeadlessForTests(kW, kH)) GTEST_SKIP() << "no software renderer";
    Camera* cam = nullptr;
    h.Build([&] {
        cam = GameObject::Create("Camera")->AddComponent<Camera>();
        cam->orthographicSize = 9.6f;
        cam->backgroundColor = Color(0, 0, 0, 1);
    });
    Tube* t = MakeTube({R, R, R, R}, {0, 2});
    h.Frames(1);
    App::DrawFrame();
    std::vector<uint8_t> px;
    int w = 0, hgt = 0;
    ASSERT_TRUE(Renderer::ReadPixels(px, w, hgt));
    // Down the water a little left of the middle (clear of the glass highlights), from under the
    // gloss to just above the bottom: the shade changes smoothly, nowhere by a visible step.
    const Vec2 from = cam->WorldToScreen(t->transform().TransformPoint({0.25f, -0.3f}));
    const Vec2 to = cam->WorldToScreen(t->transform().TransformPoint({0.25f, -3.7f}));
    const int x = static_cast<int>(from.x);
    int worst = 0, worstRow = -1;
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y) {
        const uint8_t* a = &px[(static_cast<size_t>(y) * w + x) * 4];
        const uint8_t* b = a + static_cast<size_t>(w) * 4;
        for (int k = 0; k < 3; ++k) {
            const int d = std::abs(int(a[k]) - int(b[k]));
            if (d > worst) worst = d, worstRow = y;
        }
    }
    EXPECT_LE(worst, 3) << "a step of " << worst << " at row " << worstRow;
    App::Shutdown();
}
