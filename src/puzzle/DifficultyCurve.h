// The difficulty the shipped library aims at, level by level: a smooth rise over the whole library with
// a ten-level saw-tooth on top (a peak every tenth level, a rest level after it), phased in over the
// first levels. The graded generator aims at it, check-levels measures against it, the level title marks
// its peaks.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>

class DifficultyCurve {
public:
    static constexpr int kLastLevel = 2020;     // the library's last level number (0-based)
    static constexpr double kTolerance = 0.08;  // a level is on target within 8% of it either way
    static constexpr int kPhaseIn = 50;         // levels over which the saw-tooth grows to its full height
    // The saw-tooth by level number modulo 10: level numbers ending in 9 (shown as LEVEL 10, 20, ...)
    // are the peaks, those ending in 0 the rests after them.
    static constexpr std::array<double, 10> kTooth = {0.70, 0.85, 0.92, 1.00, 1.05,
                                                      0.80, 1.05, 1.12, 1.20, 1.35};

    // The smooth rise: from 6 at level 0 to 120 at the last level.
    static double Base(int level) {
        const double x = std::clamp(static_cast<double>(level) / kLastLevel, 0.0, 1.0);
        return 6 + 114 * std::pow(x, 0.55);
    }
    // The saw-tooth factor of a level, 1 at level 0 growing to its full swing at kPhaseIn.
    static double Tooth(int level) {
        const double phase = std::clamp(static_cast<double>(level) / kPhaseIn, 0.0, 1.0);
        return 1 + (kTooth[static_cast<size_t>(((level % 10) + 10) % 10)] - 1) * phase;
    }
    static double Target(int level) { return Base(level) * Tooth(level); }
    static bool WithinTolerance(double score, int level) {
        return std::abs(score - Target(level)) <= kTolerance * Target(level);
    }
    // A peak of the saw-tooth, marked "HARD" for the player; the hand-made first two levels never are.
    static bool IsPeak(int level) { return level >= 2 && level % 10 == 9; }
};
