// The browser's vibrator: navigator.vibrate, where the page finds that the device can buzz (a phone's
// browser that offers it, after the player's first tap). Elsewhere there is no vibrator and every
// call does nothing, so the settings hide the switch.
#pragma once
#include "engine/services/Vibrator.h"

class WebVibrator : public Vibrator {
public:
    void Vibrate(int64_t milliseconds) override;
    void Cancel() override;
    bool HasVibrator() const override;
};
