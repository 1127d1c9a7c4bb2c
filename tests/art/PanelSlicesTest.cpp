// The level-complete card drawn nine-sliced from its small picture of pieces looks as it did drawn from
// the whole panel picture, at the screen sizes the game runs at; the pieces' margins are the panel's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "art/UiArt.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "scenes/Design.h"

namespace {
// The picture of pieces is 2 * 100 + 32 = 232 pixels on each side. kSlice must stay larger than
// kRadius, so that the rounding of a corner fits inside its margin.
constexpr int kW = 860, kH = 1125, kSlice = 100, kBand = 32;
constexpr float kRadius = 64;

PixelImage Whole() {
    return UiArt::Panel(kW, kH, kRadius, Design::kPanelFace, Design::kPanelBorder);
}
PixelImage Pieces() {
    return UiArt::PanelSlices(kW, kH, kRadius, Design::kPanelFace, Design::kPanelBorder, kSlice, kBand);
}

// The picture drawn as the card is, on a dark screen of `w` x `h`, read back.
std::vector<uint8_t> DrawCard(const PixelImage& picture, int w, int h) {
    // World, clock and app are shared by the whole process, so each call starts from an empty
    // world and tears it down again; two drawings then differ only in the picture given.
    World::Get().Reset();
    Time::Reset();
    Time::fixedClock = true;
    EXPECT_TRUE(App::InitHeadlessForTests(w, h));
    GameObject::Create("Camera")->AddComponent<Camera>()->backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* card = GameObject::Create("Card", canvas);
    auto* rt = card->AddComponent<RectTransform>();
    rt->anchoredPosition = {0, 30};
    rt->sizeDelta = {kW, kH};
    auto* image = card->AddComponent<Image>();
    image->SetTexture(Texture::FromPixels(picture.width, picture.height, picture.rgba, "card"));
    image->type = Image::Type::Sliced;
    // Both pictures are drawn with these borders. The whole one has a middle of 660 x 925, just
    // what the card needs, so it is not stretched; the pieces have their 32-pixel band stretched
    // to that size.
    image->border = {kSlice, kSlice, kSlice, kSlice};
    World::Get().StepFrames(1);
    std::vector<uint8_t> px;
    int rw = 0, rh = 0;
    // Read before the reset and shutdown below, while the drawn frame still exists.
    EXPECT_TRUE(Renderer::ReadPixels(px, rw, rh));
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    World::Get().Reset();
    App::Shutdown();
    return px;
}
}  // namespace

TEST(PanelSlices, TheMarginsAreThePanelsOwnPixels) {
    const PixelImage whole = Whole(), pieces = Pieces();
    ASSERT_EQ(pieces.width, 2 * kSlice + kBand);
    ASSERT_EQ(pieces.height, 2 * kSlice + kBand);
    // Each picture is indexed by its own width: x, y in the pieces, wx, wy in the whole panel.
    auto same = [&](int x, int y, int wx, int wy) {
        for (int k = 0; k < 4; ++k)
            if (pieces.rgba[(static_cast<size_t>(y) * pieces.width + x) * 4 + k] !=
                whole.rgba[(static_cast<size_t>(wy) * kW + wx) * 4 + k])
                return false;
        return true;
    };
    int wrong = 0;
    for (int y = 0; y < kSlice; ++y)
        for (int x = 0; x < kSlice; ++x) {
            // The far margins start after the band: x = 0 gives column 132 in the pieces, compared
            // with column 760 of the panel.
            const int right = kSlice + kBand + x, bottom = kSlice + kBand + y;
            wrong += !same(x, y, x, y) + !same(right, y, kW - kSlice + x, y) +
                     !same(x, bottom, x, kH - kSlice + y) +
                     !same(right, bottom, kW - kSlice + x, kH - kSlice + y);
        }
    EXPECT_EQ(wrong, 0) << "corner pixels that are not the panel's";
}

TEST(PanelSlices, DrawnSlicedTheCardLooksAsTheWholePictureDid) {
    const PixelImage whole = Whole(), pieces = Pieces();
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{1080, 1920}, Size{777, 1381}, Size{518, 921}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const std::vector<uint8_t> before = DrawCard(whole, s.w, s.h), after = DrawCard(pieces, s.w, s.h);
        ASSERT_EQ(before.size(), after.size());
        int worst = 0;
        size_t lit = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            // Every fourth byte is alpha, which is not compared.
            if (i % 4 == 3) continue;
            const int d = std::abs(static_cast<int>(before[i]) - static_cast<int>(after[i]));
            worst = std::max(worst, d);
            // Counts colour bytes, not pixels. The dark background stays well under 200, so two
            // empty screens, which would match each other, fail the check below.
            lit += before[i] > 200;
        }
        EXPECT_GT(lit, before.size() / 8) << "the card is on the screen";
        EXPECT_LE(worst, 1) << "no channel more than a step from the whole picture's";
    }
    // Later tests in the same process get this size, not the last one of the loop.
    Screen::SetResolution(1080, 1920, false);
}
