// A decoration that spins clockwise at 45 degrees a second of game time (the unlock panel's rays).
#pragma once
#include "engine/Component.h"

class RotatingUI : public Component {
public:
    static constexpr float kDegreesPerSecond = -45.0f;
    void Update() override;
};
