// Toggle: value changes, group membership and the mark.
#include "engine/Toggle.h"

// Keeps a toggle's value in step with its group and its mark. Clicks and code both change the
// value through Set, where an active group can refuse a switch-off, and a toggle that ends up on
// has the group switch the others off. SetGroup registers the toggle before notifying, so the
// group already counts it as on.
void Toggle::SetGroup(ToggleGroup* g) {
    if (group_ == g) return;
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = g;
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) g->RegisterToggle(this);
    ShowMark();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

void Toggle::Update() {
    Selectable::Update();
    ShowMark();
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::Set(bool value, bool sendCallback) {
    const bool before = isOn_;
    isOn_ = value;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The last toggle on in a group that must keep one stays on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    ShowMark();
    // `before` is compared with the final value, so a switch-off the group refused sends nothing.
    if (sendCallback && isOn_ != before) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowMark() {
    if (Graphic* m = graphic.get()) m->SetMarkAlpha(isOn_ ? 1.0f : 0.0f);
}
