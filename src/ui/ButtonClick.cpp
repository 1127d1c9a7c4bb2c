// Clicks for buttons and toggles.
#include "ui/ButtonClick.h"

#include "audio/SoundManager.h"
#include "engine/Button.h"
#include "engine/Toggle.h"

void ButtonClick::Awake() {
    // Held as a handle so that a click arriving after this component is gone plays nothing.
    Handle<ButtonClick> self(this);
    auto click = [self] {
        if (ButtonClick* me = self.get()) me->Click();
    };
    if (auto* button = GetComponent<Button>()) button->onClick.AddListener(click);
}

void ButtonClick::OnPointerClick(const PointerEvent&) {
    auto* toggle = GetComponent<Toggle>();
    // Buttons are left to the listener from Awake; without the toggle test a press on one could
    // sound twice.
    if (toggle && toggle->IsInteractable()) Click();
}

void ButtonClick::Click() {
    SoundManager* sound = SoundManager::instance();
    if (!sound) return;
    if (sfxClip)
        sound->PlaySfx(sfxClip, 0);
    else
        sound->PlayBtnClick();
}
