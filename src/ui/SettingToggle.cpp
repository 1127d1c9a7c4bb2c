// The settings switches. Sound, effects and vibration belong to the sound manager, symbols to the theme
// manager; each setter ignores a change to the value it already has, so setting the control at start
// writes nothing and restarts no music.
#include "ui/SettingToggle.h"

#include "audio/SoundManager.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "shop/ThemeManager.h"
#include "tubes/PourPace.h"

bool SettingToggle::Current(ESetting setting) {
    if (setting == ESetting::symbols) return ThemeManager::symbols();
    if (setting == ESetting::fastPours) return PourPace::fast();
    SoundManager* sound = SoundManager::instance();
    if (!sound) return true;
    switch (setting) {
        case ESetting::music:
            return sound->music();
        case ESetting::sfx:
            return sound->sfx();
        case ESetting::vibration:
            return sound->vibration();
        case ESetting::symbols:
        case ESetting::fastPours:
            break;
    }
    return true;
}

void SettingToggle::Apply(ESetting setting, bool value) {
    if (setting == ESetting::fastPours) {
        PourPace::SetFast(value);
        return;
    }
    if (setting == ESetting::symbols) {
        if (ThemeManager* theme = ThemeManager::instance())
            theme->SetSymbols(value);
        else
            ThemeManager::StoreSymbols(value);
        return;
    }
    SoundManager* sound = SoundManager::instance();
    if (!sound) return;
    switch (setting) {
        case ESetting::music:
            sound->SetMusic(value);
            break;
        case ESetting::sfx:
            sound->SetSfx(value);
            break;
        case ESetting::vibration:
            sound->SetVibration(value);
            break;
        case ESetting::symbols:
        case ESetting::fastPours:
            break;
    }
}

void SettingToggle::Awake() {
    toggle = GetComponent<Toggle>();
    if (toggle) toggle->SetIsOn(Current(eSetting));
    showStatus();
}

void SettingToggle::_valueChanged() {
    if (!toggle) return;
    Apply(eSetting, toggle->isOn());
    showStatus();
}

void SettingToggle::showStatus() {
    if (statusText && toggle) statusText->text = toggle->isOn() ? "On" : "Off";
}
