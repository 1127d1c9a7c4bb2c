// Desktop vibrator: rumbles the first connected game controller, when the game-controller subsystem
// is running; otherwise every call does nothing.
#pragma once
#include "engine/services/Vibrator.h"

class DesktopVibrator : public Vibrator {
public:
    DesktopVibrator() = default;
    ~DesktopVibrator() override;
    DesktopVibrator(const DesktopVibrator&) = delete;
    DesktopVibrator& operator=(const DesktopVibrator&) = delete;

    void Vibrate(int64_t milliseconds) override;
    void Cancel() override;
    bool HasVibrator() const override;

private:
    // The opened controller (an SDL_GameController), reopened when it was unplugged.
    void* Controller() const;

    mutable void* controller_ = nullptr;
};
