// The "Fast pours" switch: a stored choice that runs every lift, pour flight, tilt, fill and return at
// about twice the designed speed. Off by default, so the designed timings stand.
#pragma once

class PourPace {
public:
    static constexpr const char* kKey = "fastPours";
    static constexpr int kOn = 2021;  // the game's marker for a switch that is on; anything else is off
    static constexpr float kFastFactor = 2.0f;

    // Read from the store each time (a few times a pour), so a changed or reset store is seen at once.
    static bool fast();
    static void SetFast(bool value);
    // How many times faster than designed the tubes move now: 1, or kFastFactor with the switch on.
    static float Factor() { return fast() ? kFastFactor : 1.0f; }
};
