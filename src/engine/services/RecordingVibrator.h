// Test double for the vibrator: counts the calls and keeps the durations asked for.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/services/Vibrator.h"

class RecordingVibrator : public Vibrator {
public:
    void Vibrate(int64_t milliseconds) override { durations.push_back(milliseconds); }
    void Cancel() override { ++cancelCalls; }
    bool HasVibrator() const override { return present; }

    int vibrateCalls() const { return static_cast<int>(durations.size()); }

    std::vector<int64_t> durations;
    int cancelCalls = 0;
    bool present = true;
};
