// The water's look as every band reads it: the display colour of each colour id and whether bands
// carry symbols. The theme manager lends its palette while it lives and keeps the stored switch; with no
// theme in the scene (tools, tests) the colours are still told apart.
#pragma once
#include <vector>

#include "engine/Math.h"

class WaterPalette {
public:
    // The colours bands draw with from now on; nothing: the stand-in colours. The caller keeps the
    // list alive until it lends another one or nothing.
    static void Lend(const std::vector<Color>* colors);
    static const std::vector<Color>* lent() { return _colors; }
    // Palette colour of `colorID`: out-of-range ids draw grey rather than crash.
    static Color ColorOf(int colorID);
    // The grey of a colour id the palette does not hold.
    static constexpr Color kUnknown{0.5f, 0.5f, 0.5f, 1.0f};

    // Colour-blind help: a symbol on every band, stored under "symbols" (2021 on, anything else off);
    // read once, then kept in memory, since every band asks every frame.
    static bool symbols();
    static void StoreSymbols(bool value);
    // Read the stored switch again at the next question (a new scene, a store changed behind us).
    static void Forget() { _symbols = -1; }
    // Pictures: symbols drawn for the rest of the run whatever is stored, and nothing written.
    static void ShowSymbolsForPictures() { _symbolsForPictures = true; }

private:
    static inline const std::vector<Color>* _colors = nullptr;
    static inline int _symbols = -1;
    static inline bool _symbolsForPictures = false;
};
