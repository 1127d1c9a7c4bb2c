// RectTransform: anchor/pivot layout resolved on demand against the parents up to the canvas.
#include "engine/RectTransform.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"

namespace {
const RectTransform* RtOf(const GameObject* obj) {
    return obj->GetComponent<RectTransform>();
}
}  // namespace

// A null object gives null. The values set on a new component match what Layout assumes for an
// object without one, so adding it doesn't move or resize the element; the class defaults would
// shrink it to 100 by 100 at the parent's centre.
RectTransform* RectTransform::Of(GameObject* obj) {
    if (!obj) return nullptr;
    if (auto* rt = obj->GetComponent<RectTransform>()) return rt;
    auto* rt = obj->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    return rt;
}

void RectTransform::Layout(const GameObject* obj, const Rect& pr, bool withDrawScale, Affine2& local,
                           Rect& own) {
    // The parent rectangle, the RectTransform and the Transform of a canvas object are all ignored
    // here. With a 1080x1920 canvas, own is (-540, -960, 1080, 1920) and the matrix shifts by
    // (540, 960), so the bottom-left corner lands on (0, 0).
    if (obj->GetComponent<Canvas>()) {
        // Every canvas covers the screen, whatever sits above it.
        const Vec2 cs = Canvas::canvasSize();
        own = {-cs.x * 0.5f, -cs.y * 0.5f, cs.x, cs.y};
        local = Affine2::TRS({cs.x * 0.5f, cs.y * 0.5f}, 0, {1, 1});
        return;
    }
    Vec2 aMin{0, 0}, aMax{1, 1}, piv{0.5f, 0.5f}, delta{0, 0}, pos{0, 0};
    float extra = 1.0f;
    if (const RectTransform* rt = RtOf(obj)) {
        aMin = rt->anchorMin;
        aMax = rt->anchorMax;
        piv = rt->pivot;
        delta = rt->sizeDelta;
        pos = rt->anchoredPosition;
        if (withDrawScale) extra = rt->drawScale;
    }
    // The parent rectangle is in the parent's pivot space, so its x and y are often negative. For
    // a parent of (-540, -960, 1080, 1920), anchors both at 0.5 give lo = hi = (0, 0), and the
    // size is sizeDelta alone; anchors 0 to 1 with a delta of -40 in x give a width of 1040.
    const Vec2 lo{pr.x + pr.width * aMin.x, pr.y + pr.height * aMin.y};
    const Vec2 hi{pr.x + pr.width * aMax.x, pr.y + pr.height * aMax.y};
    const Vec2 size{hi.x - lo.x + delta.x, hi.y - lo.y + delta.y};
    // anchoredPosition places the pivot relative to the pivot-weighted point of the anchor
    // rectangle, so sizeDelta grows the rectangle around the pivot.
    const Vec2 pivotPos{lo.x + (hi.x - lo.x) * piv.x + pos.x, lo.y + (hi.y - lo.y) * piv.y + pos.y};
    const Transform& tr = obj->transform();
    const Vec3 lp = tr.localPosition();
    const Vec3 ls = tr.localScale();
    // Scale goes into the matrix only, so a scaled element still reports its unscaled rectangle.
    local = Affine2::TRS({pivotPos.x + lp.x, pivotPos.y + lp.y}, tr.localRotation(),
                         {ls.x * extra, ls.y * extra});
    own = {-piv.x * size.x, -piv.y * size.y, size.x, size.y};
}

// The parent is resolved first because Layout needs its rectangle. The product applies the
// element's own matrix before the parent's. Recursion ends at the nearest canvas or at a root, and
// nothing is cached, so each call costs one step per ancestor.
void RectTransform::Resolve(const GameObject* obj, bool withDrawScale, Affine2& toCanvas, Rect& own) {
    if (!obj->GetComponent<Canvas>() && obj->parent()) {
        Affine2 parentM;
        Rect parentR;
        Resolve(obj->parent(), withDrawScale, parentM, parentR);
        Affine2 local;
        Layout(obj, parentR, withDrawScale, local, own);
        toCanvas = parentM * local;
        return;
    }
    // A canvas, or a loose root: laid out in the screen's canvas rectangle.
    const Vec2 cs = Canvas::canvasSize();
    Affine2 local;
    Layout(obj, Rect{0, 0, cs.x, cs.y}, withDrawScale, local, own);
    toCanvas = local;
}

Rect RectTransform::rect() const {
    Affine2 m;
    Rect r;
    Resolve(gameObject(), false, m, r);
    return r;
}

// Uses the same two cases as Resolve, so sizes computed from this rectangle agree with the layout.
Rect RectTransform::parentRect() const {
    const GameObject* obj = gameObject();
    if (obj->GetComponent<Canvas>() || !obj->parent()) {
        const Vec2 cs = Canvas::canvasSize();
        return {0, 0, cs.x, cs.y};
    }
    Affine2 m;
    Rect r;
    Resolve(obj->parent(), false, m, r);
    return r;
}

Affine2 RectTransform::localToCanvas() const {
    Affine2 m;
    Rect r;
    Resolve(gameObject(), false, m, r);
    return m;
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
    Affine2 m;
    Rect r;
    Resolve(gameObject(), false, m, r);
    out[0] = m.Apply({r.xMin(), r.yMin()});
    out[1] = m.Apply({r.xMin(), r.yMax()});
    out[2] = m.Apply({r.xMax(), r.yMax()});
    out[3] = m.Apply({r.xMax(), r.yMin()});
}

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
    GetWorldCorners(out);
    for (int i = 0; i < 4; ++i) out[i] = Canvas::CanvasToScreen(out[i]);
}

Vec2 RectTransform::ScreenToLocal(Vec2 screenPx) const {
    return localToCanvas().Inverse().Apply(Canvas::ScreenToCanvas(screenPx));
}

// The point is taken back into local space, where the rectangle is axis-aligned even when the
// element is rotated. Points on the edges count as inside.
bool RectTransform::ContainsScreenPoint(Vec2 screenPx) const {
    Affine2 m;
    Rect r;
    Resolve(gameObject(), false, m, r);
    return r.Contains(m.Inverse().Apply(Canvas::ScreenToCanvas(screenPx)));
}

Canvas* RectTransform::canvas() const {
    for (const GameObject* o = gameObject(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

void RectTransform::SetSize(Vec2 s) {
    SetSizeWithCurrentAnchors(Axis::Horizontal, s.x);
    SetSizeWithCurrentAnchors(Axis::Vertical, s.y);
}

// Solves Layout's size formula for sizeDelta: with a parent 1080 wide and anchors 0 to 1, asking
// for 1000 stores -80. With equal anchors the delta is the size itself. A stretched element still
// follows later changes of its parent's size.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
    const Rect pr = parentRect();
    if (axis == Axis::Horizontal)
        sizeDelta.x = s - pr.width * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = s - pr.height * (anchorMax.y - anchorMin.y);
}

// Pivot, sizeDelta and anchoredPosition keep their values, so the resolved rectangle can move and
// change size.
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
}

// The closures run after this call returns, so they hold a Handle instead of the raw pointer. Only
// the first two entries of the TweenValue carry data.
Tweener RectTransform::DOSizeDelta(RectTransform* rt, Vec2 target, float duration) {
    Handle<RectTransform> h(rt);
    return Tween::To(
        rt, 2,
        [h] {
            return TweenValue{h->sizeDelta.x, h->sizeDelta.y, 0, 0};
        },
        [h](const TweenValue& v) {
            h->sizeDelta = {v[0], v[1]};
        },
        {target.x, target.y, 0, 0}, duration);
}

Tweener RectTransform::DOAnchorPos(RectTransform* rt, Vec2 target, float duration) {
    Handle<RectTransform> h(rt);
    return Tween::To(
        rt, 2,
        [h] {
            return TweenValue{h->anchoredPosition.x, h->anchoredPosition.y, 0, 0};
        },
        [h](const TweenValue& v) {
            h->anchoredPosition = {v[0], v[1]};
        },
        {target.x, target.y, 0, 0}, duration);
}
