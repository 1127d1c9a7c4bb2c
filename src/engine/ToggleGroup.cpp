// ToggleGroup: membership and exclusivity.
#include "engine/ToggleGroup.h"

#include <algorithm>

#include "engine/Toggle.h"

// Keeps a list of handles to toggles and lets one that goes on switch the others off. Toggle::Set
// calls NotifyToggleOn, which calls back into Set on the other toggles; it ends there, because the
// toggle that started it is already on and AnyTogglesOn therefore lets them go off. Empty handles
// are skipped when reading and removed by the next UnregisterToggle.
void ToggleGroup::RegisterToggle(Toggle* t) {
    for (auto& h : toggles_)
        if (h == t) return;
    toggles_.push_back(Handle<Toggle>(t));
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [t](const Handle<Toggle>& h) { return !h || h == t; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // Callbacks may register or remove toggles, so the loop runs over a copy.
    const auto copy = toggles_;
    for (const auto& h : copy) {
        Toggle* t = h.get();
        if (!t || t == toggle) continue;
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const auto& h : toggles_)
        if (h && h->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& h : toggles_)
        if (h && h->isOn()) out.push_back(h.get());
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (const auto& h : toggles_)
        if (h && h->isOn()) return h.get();
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool keep = allowSwitchOff;
    // Toggle::Set would otherwise turn the last toggle back on; the old setting is restored at the
    // end.
    allowSwitchOff = true;
    const auto copy = toggles_;
    for (const auto& h : copy)
        if (Toggle* t = h.get()) {
            if (sendCallback)
                t->SetIsOn(false);
            else
                t->SetIsOnWithoutNotify(false);
        }
    allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff) return;
    Toggle* first = GetFirstActiveToggle();
    if (!first) {
        for (const auto& h : toggles_)
            if (h) {
                h->SetIsOn(true);
                return;
            }
        return;
    }
    NotifyToggleOn(first);
}
