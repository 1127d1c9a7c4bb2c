// ToggleGroup: keeps at most one of its toggles on (exactly one unless allowSwitchOff). Toggles join it
// while they are active.
#pragma once
#include <vector>

#include "engine/Component.h"

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // `toggle` was switched on: switch the others off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // Without allowSwitchOff: switches the first toggle on when none is, and keeps only the first of
    // several. Runs at Start.
    void EnsureValidState();

    void Start() override { EnsureValidState(); }

private:
    std::vector<Handle<Toggle>> toggles_;
};
