// RectTransform layout by anchors and pivot, canvas scaling and the size tweens.
#include <gtest/gtest.h>

#include "engine/Tween.h"
#include "test_ui_fixture.h"

namespace {
// These tests set anchors, pivots, sizes and transforms on RectTransforms and compare the
// resulting corners with values worked out by hand. Canvas coordinates have their origin at the
// bottom left with y up, while screen coordinates start at the top left with y down; several tests
// cross between the two. Corners are read straight after a change, without running a frame, so
// layout has to be computed on demand. Only the tween test advances the clock. The helper compares
// both axes within a thousandth and prints the label of the failing case.
void ExpectNear(Vec2 a, Vec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}
}  // namespace

class UiLayout : public UiTest {};

TEST_F(UiLayout, AnchorPivotTable) {
    // Parent: 1000 x 500, its bottom-left at canvas (40, 100).
    GameObject* canvas = MakeCanvas();
    GameObject* parent = GameObject::Create("Parent", canvas);
    auto* prt = parent->AddComponent<RectTransform>();
    // With anchors and pivot all at zero, anchoredPosition is simply the bottom-left corner, which
    // keeps the expected values below easy to derive.
    prt->anchorMin = prt->anchorMax = {0, 0};
    prt->pivot = {0, 0};
    prt->anchoredPosition = {40, 100};
    prt->sizeDelta = {1000, 500};

    struct Case {
        const char* name;
        Vec2 aMin, aMax, pivot, sizeDelta, pos;
        Vec2 expMin, expMax;  // canvas corners
    };
    // Size is the anchor span times the parent size, plus sizeDelta. The pivot point lies at the
    // pivot's fraction of the anchor span, plus the position. For "stretch inset 10" the width is
    // 1000 - 20 = 980 and the pivot point x is 40 + 500 = 540, so the left edge is 540 - 490 = 50.
    const Case cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {490, 325}, {590, 375}},
        {"centre moved up",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {10, 20},
         {500, 345},
         {600, 395}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {200, 100},
         {10, -10},
         {50, 490},
         {250, 590}},
        {"bottom-right, pivot bottom-right",
         {1, 0},
         {1, 0},
         {1, 0},
         {200, 100},
         {0, 0},
         {840, 100},
         {1040, 200}},
        {"stretch inset 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {50, 110}, {1030, 590}},
        {"stretch, pivot bottom-left", {0, 0}, {1, 1}, {0, 0}, {-20, -20}, {0, 0}, {40, 100}, {1020, 580}},
        {"top bar 150 high", {0, 1}, {1, 1}, {0.5f, 1}, {0, 150}, {0, 0}, {40, 450}, {1040, 600}},
        {"left half", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {40, 100}, {540, 600}},
    };
    for (const Case& c : cases) {
        GameObject* child = GameObject::Create(c.name, parent);
        auto* rt = child->AddComponent<RectTransform>();
        rt->anchorMin = c.aMin;
        rt->anchorMax = c.aMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->anchoredPosition = c.pos;
        // Corners run clockwise from the bottom left: bottom-left, top-left, top-right,
        // bottom-right.
        Vec2 corners[4];
        rt->GetWorldCorners(corners);
        ExpectNear(corners[0], c.expMin, c.name);
        ExpectNear(corners[2], c.expMax, c.name);
        ExpectNear(corners[1], {c.expMin.x, c.expMax.y}, c.name);
        EXPECT_NEAR(rt->rect().width, c.expMax.x - c.expMin.x, 1e-3f) << c.name;
        // The rect is expressed relative to the pivot: a 100-wide box with its pivot in the middle
        // starts at x = -50.
        EXPECT_NEAR(rt->rect().x, -c.pivot.x * (c.expMax.x - c.expMin.x), 1e-3f) << c.name;
    }
}

TEST_F(UiLayout, ScaleAndRotationActAboutThePivot) {
    GameObject* canvas = MakeCanvas();
    GameObject* box = MakeBox(canvas, "Box", {0, 0}, {100, 50});
    auto* rt = box->GetComponent<RectTransform>();

    rt->pivot = {0, 0};  // bottom-left stays put, the box grows up and right
    box->transform().SetLocalScale({2, 2, 1});
    Vec2 c[4];
    rt->GetWorldCorners(c);
    ExpectNear(c[0], {540, 960}, "scaled bottom-left");
    // The pivot sits at the canvas centre (540, 960); doubling 100 x 50 puts the far corner at 540
    // + 200, 960 + 100.
    ExpectNear(c[2], {740, 1060}, "scaled top-right");

    rt->pivot = {0.5f, 0.5f};
    // The scale is undone first so that the rotation is measured on the plain 100 x 50 box.
    box->transform().SetLocalScale({1, 1, 1});
    box->transform().SetLocalRotation(90);  // counter-clockwise on screen
    rt->GetWorldCorners(c);
    // The corner offset (-50, -25) turns into (25, -50), which gives (565, 910).
    ExpectNear(c[0], {565, 910}, "rotated: bottom-left corner went to the lower right");
    // Canvas y up is screen y down: the same corner sits below and right of the centre on screen.
    const Vec2 s = Canvas::CanvasToScreen(c[0]);
    EXPECT_GT(s.x, 540);
    EXPECT_GT(s.y, 960);

    // The Transform's local position is an extra offset (move animations).
    box->transform().SetLocalRotation(0);
    box->transform().SetLocalPosition({0, 30, 0});
    rt->GetWorldCorners(c);
    // The unrotated corner (490, 935) moves up by 30.
    ExpectNear(c[0], {490, 965}, "offset by local position");
}

TEST_F(UiLayout, SetSizeKeepsAnchors) {
    GameObject* canvas = MakeCanvas();
    GameObject* bar = GameObject::Create("Top", canvas);
    auto* rt = bar->AddComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {-40, 90};
    // Both vertical anchors are at 1, so the height comes from sizeDelta alone. The width is
    // stretched: 1080 - 40 = 1040.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 150);
    EXPECT_FLOAT_EQ(rt->rect().height, 150);
    EXPECT_FLOAT_EQ(rt->rect().width, 1040);  // width untouched
    rt->SetSize({500, 60});
    // On a stretched axis the anchor span is subtracted, so sizeDelta turns negative: 500 - 1080 =
    // -580.
    EXPECT_FLOAT_EQ(rt->sizeDelta.x, 500 - 1080);
    EXPECT_FLOAT_EQ(rt->rect().width, 500);
    EXPECT_EQ(rt->anchorMin, Vec2(0, 1));
}

TEST_F(UiLayout, CanvasMatchesWidthOnEveryScreenShape) {
    struct Case {
        int w, h;
        float scale, canvasH;
    };
    // Scale is the screen width over 1080, and canvas height is the screen height over that scale:
    // 1440 / 1080 = 4/3, and 1920 / (4/3) = 1440.
    for (const Case c : {Case{1080, 1920, 1.0f, 1920}, Case{720, 1280, 2.0f / 3.0f, 1920},
                         Case{1080, 2400, 1.0f, 2400}, Case{1440, 1920, 4.0f / 3.0f, 1440}}) {
        Canvas::SetScreenSize(c.w, c.h);
        EXPECT_NEAR(Canvas::scaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h;
        EXPECT_NEAR(Canvas::canvasSize().y, c.canvasH, 1e-2f) << c.w << "x" << c.h;
        const Vec2 p{123, 456};
        ExpectNear(Canvas::CanvasToScreen(Canvas::ScreenToCanvas(p)), p, "round trip");
        // The bottom of the screen, y = h, maps to canvas y = 0 because the two y axes run in
        // opposite directions.
        ExpectNear(Canvas::ScreenToCanvas({0, static_cast<float>(c.h)}), {0, 0}, "bottom-left");
    }
    // A bar anchored to the top keeps to the top of a tall screen.
    Canvas::SetScreenSize(1080, 2400);
    GameObject* canvas = MakeCanvas();
    GameObject* bar = GameObject::Create("Top", canvas);
    auto* rt = bar->AddComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 150};
    Vec2 s[4];
    rt->GetScreenCorners(s);
    // In screen pixels corner 1 is still the top left, now with the smallest y, and corner 3 the
    // bottom right.
    ExpectNear(s[1], {0, 0}, "top-left on screen");
    ExpectNear(s[3], {1080, 150}, "bottom-right on screen");
}

TEST_F(UiLayout, SizeAndPositionTweens) {
    GameObject* canvas = MakeCanvas();
    GameObject* box = MakeBox(canvas, "Btn", {0, 0}, {0, 0});
    auto* rt = box->GetComponent<RectTransform>();
    RectTransform::DOSizeDelta(rt, {390, 200}, 0.25f).SetEase(Ease::OutBack);
    RectTransform::DOAnchorPos(rt, {0, 300}, 0.5f);
    Frames(8);
    // Only growth is checked here, since OutBack overshoots its target and the width may pass 390
    // on the way.
    EXPECT_GT(rt->sizeDelta.x, 0);
    EXPECT_LT(rt->anchoredPosition.y, 300);
    // Both tweens must finish within these frames, for the exact end values and for the count of
    // zero at the end.
    Frames(30);
    ExpectNear(rt->sizeDelta, {390, 200}, "size reached");
    ExpectNear(rt->anchoredPosition, {0, 300}, "position reached");

    // A tween on a destroyed element ends silently.
    RectTransform::DOSizeDelta(rt, {10, 10}, 0.25f);
    GameObject::Destroy(box);
    Frames(20);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}
