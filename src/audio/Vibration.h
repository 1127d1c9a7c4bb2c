// Static wrapper around the device's vibrator (the engine's vibrator service on this platform).
#pragma once
#include <cstdint>
#include <vector>

class Vibration {
public:
    // Length of the argument-less buzz.
    static constexpr int64_t kDefaultMilliseconds = 400;
    static void Vibrate();
    static void Vibrate(int64_t milliseconds);
    static void Vibrate(const std::vector<int64_t>& pattern, int repeat);
    static bool HasVibrator();
    // Whether the settings offer the vibration switch: always, except in a browser that cannot buzz.
    static bool SwitchShown();
    static void Cancel();
    static bool isAndroid();
};
