// The click of a pressable element: its own sound when it has one, otherwise the game's default click,
// always through the sound manager (so the effects switch silences it).
#pragma once
#include <memory>

#include "engine/Component.h"

class AudioClip;

class ButtonClick : public Component {
public:
    // ---- design time ----
    std::shared_ptr<AudioClip> sfxClip;

    // Listens to the Button or Toggle on the same element.
    void Awake() override;
    void Click();
};
