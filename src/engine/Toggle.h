// Toggle: an on/off control. A click flips it (in a group without allowSwitchOff an on toggle stays
// on); onValueChanged runs whenever the value changes, from a click or from code. The mark graphic is
// shown exactly while it is on.
#pragma once
#include "engine/Graphic.h"
#include "engine/Selectable.h"
#include "engine/ToggleGroup.h"
#include "engine/UIEvent.h"

class Toggle : public Selectable {
public:
    UIEvent<bool> onValueChanged;
    // The mark shown while on (a check, a highlight).
    Handle<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    void Set(bool value, bool sendCallback);
    void ShowMark();
    bool isOn_ = false;
    Handle<ToggleGroup> group_;
};
