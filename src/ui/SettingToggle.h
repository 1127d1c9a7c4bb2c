// One switch of the settings panel: mirrors a stored switch (music, effects, vibration, symbols, fast
// pours) on
// the on/off control of its element and writes the player's changes back, with an "On" / "Off" label.
#pragma once
#include "engine/Component.h"

class Text;
class Toggle;

enum class ESetting { music = 0, sfx = 1, vibration = 2, symbols = 3, fastPours = 4 };

class SettingToggle : public Component {
public:
    // ---- design time ----
    ESetting eSetting = ESetting::music;
    Text* statusText = nullptr;

    // Wired to the control's value-changed notification.
    void _valueChanged();

    void Awake() override;
    Toggle* control() const { return toggle; }

    // The switch's stored state, and the setter behind it.
    static bool Current(ESetting setting);
    static void Apply(ESetting setting, bool value);

private:
    void showStatus();
    Toggle* toggle = nullptr;
};
