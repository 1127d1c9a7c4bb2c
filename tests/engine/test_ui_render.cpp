// The UI through the real software renderer: a small screen of panel, buttons, texts, toggles, slider
// and field, checked by pixels. Set DECANT_UI_SCREENSHOT=path.png to keep the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/App.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Renderer.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "test_ui_fixture.h"

namespace {
// A white rounded square with a soft edge, for nine-slicing.
std::shared_ptr<Texture> RoundedTexture(int size, float radius) {
    // Starts as opaque white. The loop rewrites only the alpha byte, so a tint gives the shape its
    // colour while the edge fades out.
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
    const float half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // qx and qy say how far the pixel centre lies beyond the inner square on which the
            // corner arcs are centred. Both are negative inside that square. For size 96 and
            // radius 40 it reaches 8 from the middle, so column 0 gives |0.5 - 48| - 8 = 39.5.
            const float qx = std::fabs(x + 0.5f - half) - (half - radius);
            const float qy = std::fabs(y + 0.5f - half) - (half - radius);
            const float outside =
                std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
            // Alpha falls from 1 to 0 over one pixel at the outline. With size 96 and radius 40,
            // the middle of the left edge has outside = 39.5 and alpha 0.5, while the corner pixel
            // has about 55.9 and is clamped to 0.
            const float a = std::clamp(radius - outside, 0.0f, 1.0f);
            px[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(a * 255);
        }
    return Texture::FromPixels(size, size, std::move(px), "rounded");
}

// Reads one pixel from tightly packed RGBA rows, the top row first. Fractions in p are cut off and
// alpha is dropped. Nothing checks the range, so p must lie inside the picture.
Color At(const std::vector<uint8_t>& px, int w, Vec2 p) {
    const size_t i = (static_cast<size_t>(p.y) * w + static_cast<size_t>(p.x)) * 4;
    return Color::RGB8(px[i], px[i + 1], px[i + 2]);
}

// Compares channel by channel, leaving alpha out. The default tolerance of 0.03 lets an 8-bit
// channel differ by up to 7 steps.
bool Near(Color a, Color b, float tol = 0.03f) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}
}  // namespace

// Runs UI tests with real drawing. GTEST_SKIP returns from SetUp at once, so the frame hooks are
// installed only when both the renderer and the font are there. TearDown still runs after a skip,
// so App::Shutdown is also reached when the initialisation did not succeed.
class UiRender : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (!App::InitHeadlessForTests(1080, 1920)) GTEST_SKIP() << "no software renderer";
        if (!Font::Get(Font::DefaultPath(true), 20)) GTEST_SKIP() << "fonts missing";
        App::InstallFrameHooks();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the UI state goes first, the App under it last.
        UiTest::TearDown();
        App::Shutdown();
    }
    // The text also serves as the object's name. pos is the offset of the box's centre from the
    // parent's centre.
    static Text* Label(GameObject* parent, const char* s, float size, bool bold, Color c, Vec2 pos,
                       Vec2 box) {
        auto* t = MakeBox(parent, s, pos, box)->AddComponent<Text>();
        t->text = s;
        t->fontSize = size;
        t->bold = bold;
        t->color = c;
        return t;
    }
};

// Builds the whole screen first, then draws it and samples single pixels. The positions and sizes
// below are repeated in the sample points at the end, so moving an element means moving its checks
// too.
TEST_F(UiRender, TestScreen) {
    const Color sky = Color::RGB8(226, 238, 250), panelC = Color::RGB8(255, 255, 255),
                bar = Color::RGB8(58, 92, 160), green = Color::RGB8(76, 186, 120),
                orange = Color::RGB8(246, 156, 60), ink = Color::RGB8(60, 66, 90);
    GameObject* camObj = GameObject::Create("Camera");
    camObj->AddComponent<Camera>()->backgroundColor = sky;
    GameObject* canvas = MakeCanvas();
    const auto rounded = RoundedTexture(96, 40);

    // Top bar with the level title.
    GameObject* top = GameObject::Create("Top", canvas);
    auto* topRt = top->AddComponent<RectTransform>();
    // Anchored to both top corners with its pivot on the top edge: a sizeDelta of {0, 150} means
    // full width and 150 high, hanging down from the top of the screen.
    topRt->anchorMin = {0, 1};
    topRt->anchorMax = {1, 1};
    topRt->pivot = {0.5f, 1};
    topRt->sizeDelta = {0, 150};
    top->AddComponent<Image>()->color = bar;
    Text* level = Label(top, "LEVEL 12", 72, true, Color::White(), {0, 0}, {600, 150});
    level->shadow = true;
    RectTransform::Of(level->gameObject());

    // Panel, nine-sliced.
    GameObject* panel = MakeBox(canvas, "Panel", {0, 40}, {900, 860});
    auto* panelImg = panel->AddComponent<Image>();
    panelImg->SetTexture(rounded);
    panelImg->type = Image::Type::Sliced;
    // Equal to the texture's corner radius, so the arcs stay whole in the corner pieces and only
    // the plain 16-pixel middle (96 - 2 * 40) is stretched.
    panelImg->border = {40, 40, 40, 40};
    panelImg->color = panelC;
    Label(panel, "Settings", 80, true, ink, {0, 330}, {800, 110});

    // Two toggle rows.
    const char* names[2] = {"Music", "Vibration"};
    for (int i = 0; i < 2; ++i) {
        // The rows lie at y 200 and 70 in the panel. With the toggle at x 280 and its knob 35
        // further right, the knobs are centred at x 315, where the checks below look for them.
        const float y = 200 - i * 130.0f;
        Text* name = Label(panel, names[i], 54, false, ink, {-150, y}, {420, 90});
        name->alignment = TextAnchor::MiddleLeft;
        GameObject* tg = MakeBox(panel, "Toggle", {280, y}, {150, 80});
        auto* track = tg->AddComponent<Image>();
        track->color = Color::RGB8(200, 206, 220);
        track->cornerRadius = 40;
        auto* knob = MakeBox(tg, "Knob", {35, 0}, {66, 66})->AddComponent<Image>();
        knob->color = green;
        knob->cornerRadius = 33;
        auto* t = tg->AddComponent<Toggle>();
        t->graphic = knob;
        // Only the first toggle is on, so the two rows show both states of the knob.
        t->SetIsOnWithoutNotify(i == 0);
    }

    // A progress bar.
    GameObject* sl = MakeBox(panel, "Progress", {0, -70}, {700, 44});
    auto* trackImg = sl->AddComponent<Image>();
    trackImg->color = Color::RGB8(220, 224, 234);
    trackImg->cornerRadius = 22;
    GameObject* fill = GameObject::Create("Fill", sl);
    auto* fillRt = RectTransform::Of(fill);
    auto* fillImg = fill->AddComponent<Image>();
    fillImg->SetTexture(rounded);
    fillImg->type = Image::Type::Sliced;
    fillImg->border = {40, 40, 40, 40};
    // 40 * 0.55 = 22, which is half of the bar's height of 44 and the same as the track's
    // cornerRadius.
    fillImg->borderScale = 0.55f;
    fillImg->color = orange;
    auto* slider = sl->AddComponent<Slider>();
    // Nothing here gives the fill a size. It is handed to the slider, and the checks below expect
    // its right end to follow the value.
    slider->fillRect = fillRt;
    slider->interactable = false;
    slider->transition = Selectable::Transition::None;
    slider->maxValue = 2021;
    slider->SetValue(1200);

    // Field.
    GameObject* fieldObj = MakeBox(panel, "Field", {0, -180}, {700, 90});
    auto* fieldImg = fieldObj->AddComponent<Image>();
    fieldImg->color = Color::RGB8(240, 242, 248);
    fieldImg->cornerRadius = 20;
    Text* hint = Label(fieldObj, "level number", 44, false, Color::RGB8(150, 156, 172), {0, 0}, {660, 80});
    auto* field = fieldObj->AddComponent<InputField>();
    // The hint and the typed text share one box. The text is empty here, so the field is in the
    // state that calls for its placeholder.
    field->placeholder = hint;
    field->textComponent = Label(fieldObj, "", 44, false, ink, {0, 0}, {660, 80});

    // Buttons.
    auto makeButton = [&](const char* caption, Vec2 pos, Color c, bool outlined) {
        GameObject* b = MakeBox(panel, caption, pos, {360, 130});
        auto* img = b->AddComponent<Image>();
        img->color = c;
        // Half of the height of 130, which makes both ends full half circles.
        img->cornerRadius = 65;
        b->AddComponent<Button>();
        Text* t = Label(b, caption, 60, true, Color::White(), {0, 0}, {340, 120});
        t->outline = outlined;
        t->outlineColor = Color::RGB8(40, 60, 40);
        return b;
    };
    makeButton("Replay", {-200, -320}, orange, false);
    makeButton("Next", {200, -320}, green, true);

    Frames(2);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // The size is asserted before sampling because At indexes the buffer without a range check.
    ASSERT_TRUE(Renderer::ReadPixels(px, w, h));
    ASSERT_EQ(w, 1080);
    ASSERT_EQ(h, 1920);
    // Saved ahead of the pixel checks, so the picture is kept even when one of them fails.
    if (const char* path = std::getenv("DECANT_UI_SCREENSHOT")) Renderer::Screenshot(path);

    // Screen coordinates of canvas points (the panel's centre sits at canvas (540, 1000)).
    auto S = [](float x, float y) { return Canvas::CanvasToScreen({x, y}); };
    // The panel spans x 90 to 990, so x 20 is open background at half height. The next sample, at
    // row 20, lies in the 150-high bar and left of the title's box, which starts at x 240.
    EXPECT_TRUE(Near(At(px, w, {20, 960}), sky));
    EXPECT_TRUE(Near(At(px, w, {20, 20}), bar));
    // The panel is 900 wide, so 430 from its centre is 20 inside the edge. The corner sample below
    // is half a unit from the corner of the full rectangle, where the texture is transparent.
    EXPECT_TRUE(Near(At(px, w, S(540 + 430, 1000)), panelC));                  // panel, just inside its edge
    EXPECT_TRUE(Near(At(px, w, S(540 + 449.5f, 1000 + 429.5f)), sky, 0.08f));  // rounded corner left open
    EXPECT_TRUE(Near(At(px, w, S(540 - 200 - 170, 1000 - 320)), orange));      // Replay, clear of its caption
    EXPECT_TRUE(Near(At(px, w, S(540 + 200 + 170, 1000 - 320)), green));
    // The progress bar fills 1200/2021 of its track from the left.
    const float fillEnd = 540 - 350 + 700 * 1200.0f / 2021.0f;
    // The track starts at x 190 and the filled part is 700 * 1200 / 2021, about 415.6, so it ends
    // near x 605.6. Sampling 40 to either side stays clear of the rounded end.
    EXPECT_TRUE(Near(At(px, w, S(fillEnd - 40, 1000 - 70)), orange));
    EXPECT_FALSE(Near(At(px, w, S(fillEnd + 40, 1000 - 70)), orange));
    // The off toggle's knob is hidden, the on one's shown.
    EXPECT_TRUE(Near(At(px, w, S(540 + 315, 1000 + 200)), green));
    EXPECT_FALSE(Near(At(px, w, S(540 + 315, 1000 + 70)), green));
    // Some white caption pixels on the title bar, some dark ones in the panel title.
    int white = 0, dark = 0;
    // Each match adds 1 to the count. The area holds 110 * 480 = 52800 pixels, so the limit of
    // 1500 asks for about 3 percent and does not depend on exact glyph shapes.
    for (int y = 20; y < 130; ++y)
        for (int x = 300; x < 780; ++x) white += Near(At(px, w, {float(x), float(y)}), Color::White(), 0.05f);
    // The title is centred at canvas y 1000 + 330 = 1330. Screen rows count downwards, so that is
    // row 590, inside the rows searched here.
    for (int y = 560; y < 680; ++y)
        for (int x = 300; x < 780; ++x) dark += Near(At(px, w, {float(x), float(y)}), ink, 0.08f);
    EXPECT_GT(white, 1500);
    EXPECT_GT(dark, 1500);
}

// A nine-sliced picture placed between pixels, as any canvas scale other than 1 places it: its pieces
// still meet without a hairline of the background between them.
// Only the faces used last stay open: a best-fit text tries size after size. A face held by its user
// while many others are opened after it keeps working, and opened again it measures the same.
TEST_F(UiRender, AFaceLetGoByTheCacheStillServesWhoeverHoldsIt) {
    const std::string path = Font::DefaultPath(true);
    auto held = Font::Get(path, 30);
    ASSERT_TRUE(held);
    const int width = held->MeasureWidth("Level 12");
    const int skip = held->lineSkip();
    // Opens forty other sizes and keeps none of them, so after this loop the test itself holds
    // only the size 30 face.
    for (int px = 31; px < 71; ++px) ASSERT_TRUE(Font::Get(path, px));
    EXPECT_EQ(held->MeasureWidth("Level 12"), width);
    EXPECT_EQ(held->lineSkip(), skip);
    // One coverage byte per pixel, exactly as wide as the measured text and as high as the face.
    std::vector<uint8_t> mask(static_cast<size_t>(width) * held->height(), 0);
    held->DrawLine("Level 12", mask, width, held->height(), 0, 0);
    EXPECT_GT(*std::max_element(mask.begin(), mask.end()), 200) << "it still draws";
    auto again = Font::Get(path, 30);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->MeasureWidth("Level 12"), width);
    std::vector<uint8_t> mask2(mask.size(), 0);
    again->DrawLine("Level 12", mask2, width, again->height(), 0, 0);
    EXPECT_EQ(mask2, mask) << "a face opened again draws the same";
}

// A label's texture lets its pixels go once the renderer has its own copy, and read again (a renderer
// that let its copy go) they are the same picture, outline and shadow included.
TEST_F(UiRender, ATextLetsItsPixelsGoOnceDrawnAndDrawsThemAgainTheSame) {
    GameObject::Create("Camera")->AddComponent<Camera>();
    GameObject* canvas = MakeCanvas();
    Text* plain = Label(canvas, "Pour, sort, relax", 40, false, Color::White(), {0, 200}, {600, 80});
    Text* fancy = Label(canvas, "LEVEL 12", 72, true, Color::White(), {0, -200}, {600, 150});
    fancy->outline = true;
    fancy->shadow = true;
    std::vector<std::vector<uint8_t>> made;
    // The pixels are copied before the first draw, since the texture is expected to drop its own
    // afterwards. The order here, plain then fancy, is the one the index below relies on.
    for (Text* t : {plain, fancy}) {
        ASSERT_TRUE(t->EnsureRendered());
        made.push_back(t->EnsureRendered()->pixels());
    }
    App::DrawFrame();
    for (size_t i = 0; i < made.size(); ++i) {
        const auto tex = (i == 0 ? plain : fancy)->EnsureRendered();
        // Has to be asked before pixels() is called, because that call makes the pixels again.
        EXPECT_FALSE(tex->pixelsMade()) << i << ": let go once drawn";
        EXPECT_EQ(tex->pixels(), made[i]) << i;
    }
}

TEST_F(UiRender, SlicedPicturesHaveNoGapsBetweenTheirPieces) {
    GameObject* camObj = GameObject::Create("Camera");
    // A white picture on black: background showing through a seam darkens the pixels there.
    camObj->AddComponent<Camera>()->backgroundColor = Color(0, 0, 0, 1);
    GameObject* canvas = MakeCanvas();
    std::vector<uint8_t> white(64 * 64 * 4, 255);
    const auto tex = Texture::FromPixels(64, 64, std::move(white), "white");
    // Fractional positions, sizes and border scale put the inner seams between pixels (20 * 1.37 =
    // 27.4), each position with different fractions.
    for (const Vec2 at : {Vec2{0.3f, 0.6f}, Vec2{10.5f, -7.25f}, Vec2{-3.7f, 2.45f}}) {
        GameObject* box = MakeBox(canvas, "Sliced", at, {400.4f, 300.7f});
        auto* image = box->AddComponent<Image>();
        image->SetTexture(tex);
        image->type = Image::Type::Sliced;
        image->border = {20, 20, 20, 20};
        image->borderScale = 1.37f;
        Frames(1);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(Renderer::ReadPixels(px, w, h));
        Vec2 c[4];
        box->GetComponent<RectTransform>()->GetScreenCorners(c);
        // c[0] and c[2] are opposite corners, and min and max make their order irrelevant. The
        // extra pixel on each side leaves out the partly covered rim: edges at x 340.1 and 740.5
        // give columns 342 to 739.
        const int x0 = static_cast<int>(std::ceil(std::min(c[0].x, c[2].x))) + 1;
        const int x1 = static_cast<int>(std::floor(std::max(c[0].x, c[2].x))) - 1;
        const int y0 = static_cast<int>(std::ceil(std::min(c[0].y, c[2].y))) + 1;
        const int y1 = static_cast<int>(std::floor(std::max(c[0].y, c[2].y))) - 1;
        int dark = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (px[(static_cast<size_t>(y) * w + x) * 4] < 250) ++dark;
        EXPECT_EQ(dark, 0) << "at " << at.x << ", " << at.y;
        // Removed before the next one is placed: the boxes overlap, and a white one left behind
        // would hide gaps in its successor.
        GameObject::Destroy(box);
        Frames(1);
    }
}
