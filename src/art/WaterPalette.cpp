// The water palette: a lent list of colours or evenly spread stand-in hues, and the symbols switch.
#include "art/WaterPalette.h"

#include <cmath>

#include "engine/Prefs.h"

namespace {
constexpr const char* kSymbolsKey = "symbols";
constexpr int kSymbolsOn = 2021;
}  // namespace

void WaterPalette::Lend(const std::vector<Color>* colors) {
    _colors = colors;
}

Color WaterPalette::ColorOf(int colorID) {
    if (_colors) {
        if (colorID < 0 || colorID >= static_cast<int>(_colors->size())) return kUnknown;
        return (*_colors)[static_cast<size_t>(colorID)];
    }
    // No theme in this scene (tools, tests): still tell the colours apart.
    if (colorID < 0) return kUnknown;
    const float hue = std::fmod(colorID * 0.3819660f, 1.0f) * 6.0f;
    const float f = hue - std::floor(hue);
    const float lo = 0.2f, hi = 0.9f, up = lo + (hi - lo) * f, down = hi - (hi - lo) * f;
    switch (static_cast<int>(hue) % 6) {
        case 0:
            return {hi, up, lo, 1};
        case 1:
            return {down, hi, lo, 1};
        case 2:
            return {lo, hi, up, 1};
        case 3:
            return {lo, down, hi, 1};
        case 4:
            return {up, lo, hi, 1};
        default:
            return {hi, lo, down, 1};
    }
}

bool WaterPalette::symbols() {
    if (_symbolsForPictures) return true;
    if (_symbols < 0) _symbols = Prefs::GetInt(kSymbolsKey, 0) == kSymbolsOn ? 1 : 0;
    return _symbols == 1;
}

void WaterPalette::StoreSymbols(bool value) {
    if (value == symbols()) return;
    Prefs::SetInt(kSymbolsKey, value ? kSymbolsOn : 0);
    _symbols = value ? 1 : 0;
}
