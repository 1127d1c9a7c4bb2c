// Selectable: what every UI control shares (Button, Toggle, Slider, InputField): the interactable flag,
// which also asks every CanvasGroup above, the colour tint of its target graphic (normal, pressed,
// disabled) and a small press scale. The EventSystem feeds it pointer events (PointerHandler).
#pragma once
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Math.h"
#include "engine/PointerHandler.h"

class Selectable : public Component, public PointerHandler {
public:
    enum class Transition { None, ColorTint };
    struct ColorBlock {
        Color normalColor{1, 1, 1, 1};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float fadeDuration = 0.1f;  // seconds of real time
    };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // The graphic the tint goes on; a Graphic on this object when left empty.
    Handle<Graphic> targetGraphic;
    // Visual scale while held down (1: none). Drawing only; the hit area keeps its size.
    float pressedScale = 1.0f;

    // This control's flag and every CanvasGroup above it (and the object is active).
    bool IsInteractable() const;
    // Held down by the pointer, which is still over it.
    bool isPressed() const { return pointerDown_ && pointerInside_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    // Another element took a press while this one was selected (input fields end editing).
    virtual void OnDeselect() {}

protected:
    // Steps the tint and press scale toward their goals; `instant` jumps there.
    void UpdateVisuals(bool instant);
    bool IsOverMe(const GameObject* over) const;

    bool pointerDown_ = false;
    bool pointerInside_ = false;

private:
    Color currentTint_ = Color::White();
    float currentScale_ = 1.0f;
};
