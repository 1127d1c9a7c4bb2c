// Button: a control that raises onClick when released over itself after a press on itself, while it and
// every CanvasGroup above it are interactable. Sinks slightly while held.
#pragma once
#include "engine/Selectable.h"
#include "engine/UIEvent.h"

class Button : public Selectable {
public:
    Button() { pressedScale = 0.95f; }

    UIEvent<> onClick;

    void OnPointerClick(const PointerEvent& e) override;
    // Clicks from code (keyboard shortcuts, tools), under the same interactable rule.
    void Press();
};
