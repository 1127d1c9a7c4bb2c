// Button: click delivery.
#include "engine/Button.h"

// Turns clicks into onClick, with Press checking interactability at delivery.
void Button::OnPointerClick(const PointerEvent&) {
    Press();
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}
