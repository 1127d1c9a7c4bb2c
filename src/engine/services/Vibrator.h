// The device's vibrator as the game's haptics see it. Main thread only.
#pragma once
#include <cstdint>

class Vibrator {
public:
    virtual ~Vibrator() = default;
    virtual void Vibrate(int64_t milliseconds) = 0;
    virtual void Cancel() = 0;
    virtual bool HasVibrator() const = 0;
};
