// RectTransform: where a UI element sits inside its parent's rectangle (anchors, pivot, size, offset).
//
// Conventions, used by every UI class:
// - Canvas space: reference pixels (1080 across), origin at the canvas's BOTTOM-left corner, x right,
//   y UP like the world: anchoredPosition.y > 0 moves an element up; rotations are counter-clockwise.
// - anchorMin, anchorMax and pivot are fractions: (0,0) bottom-left, (1,1) top-right (of the parent's
//   rectangle for anchors, of the own rectangle for the pivot). Screen pixels (Input, DrawList) are the
//   only y-down coordinates; Canvas converts.
// - The pivot sits at lerp(anchorMin, anchorMax, pivot) + anchoredPosition + the Transform's local
//   position, an extra offset for move animations (normally zero). The Transform's local scale and
//   rotation act about the pivot (pulses, wobbles), for drawing and hit tests alike.
// - An object under a canvas without a RectTransform counts as stretched over its parent (anchors 0..1,
//   size delta 0, pivot centre).
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"

class Canvas;

// A rectangle in some UI space (y up): position of its bottom-left corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};
    // Visual-only scale about the pivot for the controls' press feedback; hit tests ignore it.
    float drawScale = 1.0f;

    // The RectTransform of `obj`, added (stretched over the parent) when it has none.
    static RectTransform* Of(GameObject* obj);

    // Own rectangle in local space (origin at the pivot): (-pivot * size, size).
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // The parent's rectangle in the parent's local space (the canvas rectangle for a canvas's children).
    Rect parentRect() const;
    // Local (pivot-origin) space to canvas space, including every parent's layout and transform.
    Affine2 localToCanvas() const;
    // Corners in canvas space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec2 out[4]) const;
    // The same corners in logical screen pixels (top-left origin, y down).
    void GetScreenCorners(Vec2 out[4]) const;
    bool ContainsScreenPoint(Vec2 screenPx) const;
    // Screen pixels to this element's local space (pivot origin, y up).
    Vec2 ScreenToLocal(Vec2 screenPx) const;
    // The canvas this element is drawn on (nearest Canvas on it or above), or null.
    Canvas* canvas() const;

    // Makes the rectangle this size without touching the anchors (adjusts sizeDelta).
    void SetSize(Vec2 size);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Sets anchors, pivot and offset in one go (stretching elements: min != max).
    void SetAnchors(Vec2 min, Vec2 max);

    // Tweens targeted at this component (end silently when it is destroyed).
    static Tweener DOSizeDelta(RectTransform* rt, Vec2 target, float duration);
    static Tweener DOAnchorPos(RectTransform* rt, Vec2 target, float duration);

    // ---- layout core, shared with the canvas walk ----
    // Local matrix (own pivot space to parent space) and own rectangle of `obj` inside `parentRect`.
    // `obj` may lack a RectTransform (stretched). `withDrawScale` adds the visual-only press scale.
    static void Layout(const GameObject* obj, const Rect& parentRect, bool withDrawScale,
                       Affine2& localToParent, Rect& ownRect);
    // Matrix and rectangle of `obj` in canvas space, walking up to its canvas.
    static void Resolve(const GameObject* obj, bool withDrawScale, Affine2& toCanvas, Rect& ownRect);
};
