// Slider: a value between minValue and maxValue shown by a fill rectangle (and an optional handle), set by
// pressing or dragging along it. As a plain progress bar: interactable = false, transition = None.
// The fill stretches from the left edge of its parent to the value (its anchorMin.x / anchorMax.x are
// written; give it sizeDelta.x = 0); the handle's x anchors follow the value.
#pragma once
#include "engine/RectTransform.h"
#include "engine/Selectable.h"
#include "engine/UIEvent.h"

class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    UIEvent<float> onValueChanged;

    // Always within [minValue, maxValue] (rounded when wholeNumbers), even after the bounds change.
    float value() const { return Clamp(value_); }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    // Puts the fill and handle where the value says (also done every frame).
    void UpdateVisuals();

    void OnEnable() override;
    void LateUpdate() override { UpdateVisuals(); }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

private:
    float Clamp(float v) const;
    void Set(float v, bool sendCallback);
    void FollowPointer(Vec2 screenPx);
    float value_ = 0.0f;
};
