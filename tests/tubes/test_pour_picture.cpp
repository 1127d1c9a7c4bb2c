// The picture of a full tube mid-pour, drawn by the software renderer: at no moment of the tilt does any
// water stand above the lip it pours over (the water's pixels are those that change when the bands and
// their gloss are hidden; the stream, which falls from the lip, stays hidden in both pictures).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TubeFixture.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "tubes/WaterBody.h"
#include "tubes/WaterLayer.h"

namespace {
constexpr int R = 0, B = 1;

std::vector<uint8_t> Draw() {
    App::DrawFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(Renderer::ReadPixels(px, w, h));
    return px;
}

void ShowWater(Tube* t, bool show) {
    for (WaterLayer* l : t->waterLayers)
        if (l && l->spriteRenderer) l->spriteRenderer->SetEnabled(show && l->spriteRenderer->enabled());
    if (t->body && t->body->gloss) t->body->gloss->SetEnabled(show && t->body->gloss->enabled());
}
}  // namespace

TEST_F(TubeTest, AFullTubeMidPourNeverShowsWaterAboveItsLip) {
    constexpr int kW = 432, kH = 768;  // 40 px a world unit
    if (!App::InitHeadlessForTests(kW, kH)) GTEST_SKIP() << "no software renderer";
    Camera* cam = nullptr;
    h.Build([&] {
        cam = GameObject::Create("Camera")->AddComponent<Camera>();
        cam->orthographicSize = 9.6f;
        cam->backgroundColor = Color(0, 0, 0, 1);
    });
    Tube* giver = MakeTube({R, R, B, B}, {-1.5f, 1});
    Tube* receiver = MakeTube({_, _, _, _}, {2.0f, 1});
    giver->Prepare();
    h.Seconds(0.3f);
    giver->TranslateWater(receiver, giver->PourableAmount(receiver));
    int checked = 0;
    for (int frame = 0; frame < 240 && checked < 40; ++frame) {
        h.Frames(1);
        if (!giver->waterLine || !giver->waterLine->enabled() || !giver->top) continue;  // not tilting yet
        ++checked;
        const bool stream = giver->waterLine->enabled();
        giver->waterLine->SetEnabled(false);
        // What is saved and restored around the two pictures: the bands' own visibility.
        std::vector<bool> shown;
        for (WaterLayer* l : giver->waterLayers)
            shown.push_back(l && l->spriteRenderer && l->spriteRenderer->enabled());
        const bool gloss = giver->body && giver->body->gloss && giver->body->gloss->enabled();
        const std::vector<uint8_t> with = Draw();
        ShowWater(giver, false);
        const std::vector<uint8_t> without = Draw();
        for (size_t i = 0; i < giver->waterLayers.size(); ++i)
            if (giver->waterLayers[i] && giver->waterLayers[i]->spriteRenderer)
                giver->waterLayers[i]->spriteRenderer->SetEnabled(shown[i]);
        if (giver->body && giver->body->gloss) giver->body->gloss->SetEnabled(gloss);
        giver->waterLine->SetEnabled(stream);

        // Screen y grows downward: every water pixel lies at or below the lip's row (one pixel of
        // smoothed edge allowed).
        const int lipRow = static_cast<int>(cam->WorldToScreen(giver->top->transform().position().xy()).y);
        int highest = kH, count = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t at = (static_cast<size_t>(y) * kW + x) * 4;
                int d = 0;
                for (int k = 0; k < 3; ++k)
                    d = std::max(d, std::abs(int(with[at + k]) - int(without[at + k])));
                if (d > 8) {
                    highest = std::min(highest, y);
                    ++count;
                }
            }
        ASSERT_GT(count, 0) << "frame " << frame << ": some water is drawn";
        EXPECT_GE(highest, lipRow - 1)
            << "frame " << frame << ": water " << lipRow - highest << " px above the lip";
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(checked, 10) << "the tilt was watched";
    App::Shutdown();
}
