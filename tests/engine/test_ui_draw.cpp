// What the canvases draw: order, group opacity, nine-slices, fills, and text textures that re-render
// only when the text or its size changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/CanvasGroup.h"
#include "engine/DrawList.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "test_ui_fixture.h"

namespace {
// These tests build small canvases, run them through Canvas::DrawAll at a given screen size and
// check the resulting draw list: vertex positions, texture coordinates, colours and counts. No
// window is involved, so expected numbers are worked out by hand from a 1080-wide reference canvas
// whose centre falls at (540, 960) on the default screen. UiDraw covers images and groups; UiText
// adds a label and also inspects its texture and render count. Text is rendered during drawing, so
// a test has to draw before it reads either of them.
std::shared_ptr<Texture> Solid(int w, int h) {
    return Texture::FromPixels(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255), "solid");
}
// The colour of each plain-colour quad in drawing order.
std::vector<Color> QuadColours(const DrawList& list) {
    // Takes the first of every four vertices, so it suits only lists made of plain four-vertex
    // quads; a sliced or rounded image would yield several entries for one element.
    std::vector<Color> out;
    for (const auto& b : list.batches())
        for (size_t i = 0; i + 3 < b.vertices.size(); i += 4) out.push_back(b.vertices[i].color);
    return out;
}
}  // namespace

class UiDraw : public UiTest {
protected:
    // Each call starts from an empty list, so counts cover one draw only. State kept on the
    // components, such as a label's texture and render count, carries over between calls.
    DrawList Draw(int w = 1080, int h = 1920) {
        DrawList list;
        Canvas::DrawAll(list, w, h);
        return list;
    }
    Image* Box(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color c) {
        auto* img = MakeBox(parent, name, pos, size)->AddComponent<Image>();
        img->color = c;
        return img;
    }
};

TEST_F(UiDraw, CanvasesDrawBySortingOrderThenHierarchy) {
    const Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, white{1, 1, 1}, grey{0.5f, 0.5f, 0.5f};
    GameObject* front = MakeCanvas("Front", 2);
    GameObject* back = MakeCanvas("Back", 0);
    Box(front, "OnTop", {0, 0}, {10, 10}, white);
    Image* parent = Box(back, "Parent", {0, 0}, {100, 100}, red);
    Box(parent->gameObject(), "Child", {0, 0}, {10, 10}, green);
    Box(back, "LaterSibling", {0, 0}, {10, 10}, blue);
    Image* hidden = Box(back, "Hidden", {0, 0}, {10, 10}, grey);
    hidden->gameObject()->SetActive(false);
    // Back (order 0) comes before Front (order 2) although it was created later. Inside Back a
    // parent precedes its child, and the child precedes the parent's next sibling. Grey is missing
    // because its object is inactive.
    EXPECT_EQ(QuadColours(Draw()), (std::vector<Color>{red, green, blue, white}));

    // The order is read at draw time: -1 now puts Front below Back without rebuilding anything.
    front->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(QuadColours(Draw()), (std::vector<Color>{white, red, green, blue}));
    back->SetActive(false);
    EXPECT_EQ(QuadColours(Draw()), (std::vector<Color>{white}));
}

TEST_F(UiDraw, GroupAlphasMultiplyAndPlacementIsInScreenPixels) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeBox(canvas, "Panel", {0, 0}, {200, 100});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* inner = Box(panel, "Inner", {0, 0}, {200, 100}, Color{1, 1, 1, 0.8f});
    inner->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;

    // A 720-wide screen: 2/3 of a screen pixel per reference pixel.
    const DrawList list = Draw(720, 1280);
    // The panel has no graphic, so the inner image's quad is the only one. The assertion also
    // guards the indexing that follows.
    ASSERT_EQ(list.batches().size(), 1u);
    const auto& v = list.batches()[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // The image's own 0.8 is multiplied by both groups, the parent's 0.5 and the one on its own
    // object: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(v[0].color.a, 0.8f * 0.25f, 1e-5f);
    // The 200-wide box covers 200 * 2/3 = 133.3 pixels, so each side lies 66.7 from the screen
    // centre at 360.
    EXPECT_NEAR(v[0].pos.x, 360 - 200.0f / 3, 1e-3f);  // top-left corner
    EXPECT_NEAR(v[0].pos.y, 640 - 100.0f / 3, 1e-3f);
    EXPECT_NEAR(v[2].pos.x, 360 + 200.0f / 3, 1e-3f);  // bottom-right corner
    EXPECT_NEAR(v[2].pos.y, 640 + 100.0f / 3, 1e-3f);
}

TEST_F(UiDraw, SlicedImageKeepsItsMargins) {
    GameObject* canvas = MakeCanvas();
    Image* img = Box(canvas, "Panel", {0, 0}, {400, 200}, Color::White());
    img->SetTexture(Solid(64, 64));
    img->type = Image::Type::Sliced;
    img->border = {20, 20, 20, 20};
    DrawList list = Draw();
    ASSERT_EQ(list.batches().size(), 1u);
    const auto& b = list.batches()[0];
    // A 4 x 4 grid of shared vertices, stored row by row from the top, makes nine patches; two
    // triangles each give 9 * 6 = 54 indices.
    ASSERT_EQ(b.vertices.size(), 16u);
    EXPECT_EQ(b.indices.size(), 54u);
    // Top row: x at 340, 360, 720, 740 with u at 0, 20/64, 44/64, 1.
    const float xs[4] = {340, 360, 720, 740}, us[4] = {0, 20 / 64.f, 44 / 64.f, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(b.vertices[i].pos.x, xs[i], 1e-3f);
        EXPECT_NEAR(b.vertices[i].uv.x, us[i], 1e-5f);
        // The top edge is half the height above the centre: 960 - 100 = 860, with y growing
        // downwards.
        EXPECT_NEAR(b.vertices[i].pos.y, 860, 1e-3f);
    }
    for (const auto& v : b.vertices) {
        EXPECT_GE(v.uv.x, 0);
        EXPECT_LE(v.uv.x, 1);
        EXPECT_GE(v.uv.y, 0);
        EXPECT_LE(v.uv.y, 1);
    }
    // A rectangle narrower than its margins shrinks them instead of folding.
    img->rectTransform()->sizeDelta = {20, 200};
    // Assigning the list replaces the batches that b refers to, so the vertices are fetched again
    // below and b must not be used from here on.
    list = Draw();
    const auto& n = list.batches()[0].vertices;
    // Margins of 20 + 20 do not fit in a width of 20, so each shrinks to 10. The box spans 530 to
    // 550 and both inner columns meet at 540.
    EXPECT_NEAR(n[1].pos.x, 540, 1e-3f);
    EXPECT_NEAR(n[2].pos.x, 540, 1e-3f);
}

TEST_F(UiDraw, FillAspectAndRoundedCorners) {
    GameObject* canvas = MakeCanvas();
    Image* bar = Box(canvas, "Bar", {0, 0}, {400, 40}, Color::White());
    bar->SetTexture(Solid(8, 8));
    bar->type = Image::Type::Filled;
    bar->fillAmount = 0.25f;
    DrawList list = Draw();
    // A copy, not a reference, because the list is reassigned while v stays in use.
    auto v = list.batches()[0].vertices;
    // A quarter of the 400 width is 100. The u coordinate stops at 0.25 too, so the picture is
    // cropped rather than squeezed.
    EXPECT_NEAR(v[1].pos.x - v[0].pos.x, 100, 1e-3f);
    EXPECT_NEAR(v[1].uv.x, 0.25f, 1e-5f);

    bar->type = Image::Type::Simple;
    bar->preserveAspect = true;  // square picture in a wide box: a 40 x 40 square in the middle
    list = Draw();
    v = list.batches()[0].vertices;
    EXPECT_NEAR(v[0].pos.x, 520, 1e-3f);
    EXPECT_NEAR(v[1].pos.x, 560, 1e-3f);

    bar->SetNativeSize();
    // The 8 x 8 texture gives a size of 8 x 8 canvas units, one per texture pixel.
    EXPECT_EQ(bar->rectTransform()->size(), Vec2(8, 8));

    // Plain colour with rounded corners: a feathered polygon inside the rectangle plus its fringe.
    bar->SetTexture(nullptr);
    bar->rectTransform()->sizeDelta = {300, 100};
    bar->cornerRadius = 30;
    list = Draw();
    const auto& p = list.batches()[0].vertices;
    // More than 16 vertices, half of them fringe, means more than eight points on the outline, so
    // the corners are really curved.
    ASSERT_GT(p.size(), 16u);
    float minX = 1e9f, maxX = -1e9f;
    int clear = 0;
    for (const auto& q : p) {
        minX = std::min(minX, q.pos.x);
        maxX = std::max(maxX, q.pos.x);
        // Fringe vertices are recognised by zero alpha, which works only while the image's own
        // colour is not transparent.
        if (q.color.a == 0) ++clear;
    }
    EXPECT_EQ(clear * 2, static_cast<int>(p.size()));  // one fringe vertex per outline vertex
    // The 300-wide box spans 390 to 690, and the fringe reaches one pixel beyond it on each side.
    EXPECT_NEAR(minX, 390 - 1, 0.01f);
    EXPECT_NEAR(maxX, 690 + 1, 0.01f);
}

// Adds a one-line label in a 600 x 100 box at the canvas centre, which covers x 240 to 840 and y
// 910 to 1010 on the default screen.
class UiText : public UiDraw {
protected:
    void SetUp() override {
        UiDraw::SetUp();
        // Skipping here returns before the label exists; GoogleTest then leaves out the test body,
        // so the null pointers are never used.
        if (!Font::Get(Font::DefaultPath(true), 20))
            GTEST_SKIP() << "fonts missing under " << Font::DefaultPath(true);
        canvas = MakeCanvas();
        label = MakeBox(canvas, "Label", {0, 0}, {600, 100})->AddComponent<Text>();
        label->text = "LEVEL 1";
        label->bold = true;
    }
    GameObject* canvas = nullptr;
    Text* label = nullptr;
};

TEST_F(UiText, ChangedTextRendersAgainSameTextDoesNot) {
    Draw();
    ASSERT_TRUE(label->texture());
    const uint64_t v1 = label->texture()->version();
    EXPECT_EQ(label->renderCount(), 1);
    Draw();
    label->color = Color{1, 0, 0};  // colour is a vertex tint: no new picture
    // Builds an equal string in a separate object, so the label has to compare contents to keep
    // its texture.
    label->text = std::string("LEVEL ") + "1";
    Draw();
    EXPECT_EQ(label->texture()->version(), v1);
    EXPECT_EQ(label->renderCount(), 1);

    label->text = "LEVEL 2";
    Draw();
    EXPECT_NE(label->texture()->version(), v1);
    EXPECT_EQ(label->renderCount(), 2);

    // A wider rectangle that breaks no line (a popping button) keeps the picture; a font size change does
    // not.
    label->rectTransform()->sizeDelta = {900, 100};
    Draw();
    EXPECT_EQ(label->renderCount(), 2);
    label->fontSize = 60;
    Draw();
    EXPECT_EQ(label->renderCount(), 3);
    // An empty text draws nothing.
    label->text = "";
    EXPECT_EQ(Draw().vertexCount(), 0u);
}

TEST_F(UiText, RendersAtScreenPixelsOnWholePixels) {
    label->fontSize = 60;
    const DrawList big = Draw(1080, 1920);
    // Read before the second draw, which renders the label's texture again at another size.
    const int h1080 = label->texture()->height();
    const DrawList small = Draw(720, 1280);  // 2/3 the pixels: rendered again, smaller, not scaled down
    const int h720 = label->texture()->height();
    EXPECT_EQ(label->renderCount(), 2);
    // The tolerance is loose because texture heights are whole pixels and do not scale by exactly
    // 2/3.
    EXPECT_NEAR(static_cast<float>(h720) / h1080, 2.0f / 3.0f, 0.08f);
    const auto& v = small.batches()[0].vertices;
    EXPECT_FLOAT_EQ(v[0].pos.x, std::round(v[0].pos.x));
    EXPECT_FLOAT_EQ(v[0].pos.y, std::round(v[0].pos.y));
    // The quad is exactly as large as the texture, so with whole-pixel corners one texel lands on
    // one screen pixel.
    EXPECT_FLOAT_EQ(v[2].pos.x - v[0].pos.x, static_cast<float>(label->texture()->width()));
    EXPECT_FLOAT_EQ(v[2].pos.y - v[0].pos.y, static_cast<float>(h720));
    // Centred in its rectangle.
    EXPECT_NEAR((v[0].pos.x + v[2].pos.x) * 0.5f, 360, 1.0f);
    EXPECT_NEAR((v[0].pos.y + v[2].pos.y) * 0.5f, 640, 1.0f);
}

TEST_F(UiText, WrapsInsideItsRectangleAndAligns) {
    label->text = "Only SAME COLOR water can be poured on top of each other";
    label->fontSize = 50;
    Draw();
    const int wrapped = label->texture()->height();
    EXPECT_LE(label->texture()->width(), 600);
    // Three lines of 50 already exceed the 100-high rectangle: wrapping limits the width, while
    // the height may overflow.
    EXPECT_GE(wrapped, 3 * 50);  // needs at least three lines at this width
    label->wrap = false;
    Draw();
    EXPECT_GT(label->texture()->width(), 600);

    label->wrap = true;
    // One letter leaves free space in the rectangle, so alignment visibly moves the quad.
    label->text = "A";
    label->alignment = TextAnchor::UpperLeft;
    DrawList list = Draw();
    auto v = list.batches()[0].vertices;
    EXPECT_NEAR(v[0].pos.x, 240, 1.0f);  // rectangle's left edge
    EXPECT_NEAR(v[0].pos.y, 910, 1.0f);  // rectangle's top edge
    label->alignment = TextAnchor::LowerRight;
    list = Draw();
    v = list.batches()[0].vertices;
    EXPECT_NEAR(v[2].pos.x, 840, 1.0f);
    EXPECT_NEAR(v[2].pos.y, 1010, 1.0f);
}

TEST_F(UiText, OutlineAndShadowAreBakedAroundTheLetters) {
    Draw();
    const int w = label->texture()->width(), h = label->texture()->height();
    label->outline = true;
    label->outlineWidth = 3;
    label->shadow = true;
    label->shadowOffset = {0, -4};
    Draw();
    // An outline of 3 widens the texture on both sides, 3 + 3 = 6. The shadow, 4 units down, adds
    // 4 rows at the bottom and no columns. At 1080 wide one unit is one pixel.
    EXPECT_EQ(label->texture()->width(), w + 6);
    EXPECT_EQ(label->texture()->height(), h + 6 + 4);
    // The outline colour shows where the plain text had no coverage.
    const auto& px = label->texture()->pixels();
    int dark = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] > 200 && px[i] < 40) ++dark;
    EXPECT_GT(dark, 50);
    // With effects baked in, a colour change renders again.
    const int n = label->renderCount();
    // A vertex tint would colour the outline along with the letters, so here the new colour has to
    // go into the pixels.
    label->color = Color{0, 1, 0};
    Draw();
    EXPECT_EQ(label->renderCount(), n + 1);
}

TEST_F(UiText, BestFitShrinksToTheRectangle) {
    label->text = "CONGRATULATIONS";
    label->fontSize = 200;
    label->bestFit = true;
    // Without wrapping, the text can fit only by using a smaller font, not by breaking into lines.
    label->wrap = false;
    Draw();
    EXPECT_LE(label->texture()->width(), 600);
    EXPECT_LE(label->texture()->height(), 100);
    // The lower bound catches a fit that shrinks far more than the rectangle requires.
    EXPECT_GT(label->texture()->height(), 30);
}
