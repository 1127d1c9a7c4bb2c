// Slider: clamping, the fill layout and pointer dragging.
#include "engine/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

// The bounds are sorted first because std::clamp needs lo <= hi, so a slider with minValue 10 and
// maxValue 0 works too.
float Slider::Clamp(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

// The old value is read through value(), clamped to the present bounds: with 8 stored and maxValue
// lowered to 5, setting 5 sends no callback. The fill and handle are moved before listeners run.
void Slider::Set(float v, bool sendCallback) {
    const float next = Clamp(v);
    const float before = value();
    value_ = next;
    UpdateVisuals();
    if (sendCallback && next != before) onValueChanged.Invoke(next);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero below. Reversed bounds work: from 10 to 0, a value of 7.5
    // gives -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0.0f;
    return mathf::Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * mathf::Clamp01(t));
}

// The base call settles tint and scale; the overload without arguments then places the fill and
// handle.
void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin.x = 0.0f;
        f->anchorMax.x = t;
    }
    // Both x anchors get the same value, so the handle moves without stretching as the fill does.
    if (RectTransform* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = t;
}

void Slider::FollowPointer(Vec2 screenPx) {
    // The track is the handle's or fill's parent (the area they move in), else the slider itself.
    const RectTransform* track = nullptr;
    // The handle is tried first. A part that is unset, or whose parent has no RectTransform,
    // passes the search on to the next.
    for (const Handle<RectTransform>* part : {&handleRect, &fillRect})
        if (RectTransform* p = part->get(); p && p->gameObject()->parent())
            if ((track = p->gameObject()->parent()->GetComponent<RectTransform>())) break;
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    const Rect r = track->rect();
    if (r.width <= 0) return;
    const Vec2 local = track->ScreenToLocal(screenPx);
    // Measured from the track's left edge: with xMin -100 and width 200, a local x of 50 gives
    // 0.75.
    SetNormalizedValue((local.x - r.xMin()) / r.width);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    // Returning before the base call leaves pointerDown_ false, so later drags of this press are
    // ignored too.
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(e);
    FollowPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    Selectable::OnDrag(e);
    // pointerInside_ is not asked, so the value keeps following a pointer that has left the
    // slider, held to the ends by SetNormalizedValue.
    if (pointerDown_ && IsInteractable()) FollowPointer(e.position);
}
