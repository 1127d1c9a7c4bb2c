// The click of a pressable element: its own sound when it has one, otherwise the game's default click,
// always through the sound manager (so the effects switch silences it).
#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/PointerHandler.h"

class AudioClip;

class ButtonClick : public Component, public PointerHandler {
public:
    // ---- design time ----
    std::shared_ptr<AudioClip> sfxClip;

    // Listens to the Button on the same element (its clicks from code too).
    void Awake() override;
    // A toggle clicks on every press that reaches it, on or off, even when its group keeps it on.
    void OnPointerClick(const PointerEvent& e) override;
    void Click();
};
