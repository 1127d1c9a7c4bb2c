// The look shared by the play scene: the chosen background behind the tubes, the water palette from
// which every colour id takes its display colour, and whether the water also carries symbols.
#pragma once
#include <memory>
#include <vector>

#include "art/WaterPalette.h"
#include "core/MFunc.h"
#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Texture.h"

class SpriteRenderer;

class ThemeManager : public Singleton<ThemeManager> {
public:
    // ---- design time ----
    SpriteRenderer* bgMesh = nullptr;
    std::vector<Sprite> bgMaterials;
    std::vector<Color> colors;

    // The stored background ("currentBGID"); a value outside the backgrounds reads as 0.
    int currentBgID() const;
    void SetBg(int id);
    void NextBG();
    // Colour-blind help: a symbol on every band of water, one per colour id. Off until switched on;
    // stored under "symbols" (2021 on, anything else off).
    static bool symbols();
    static void StoreSymbols(bool value);
    // Pictures: symbols drawn for the rest of the run whatever is stored, and nothing written.
    static void ShowSymbolsForPictures() { WaterPalette::ShowSymbolsForPictures(); }
    // Stores the switch and tells the water (symbolsOnOff) when it really changed.
    void SetSymbols(bool value);
    MFunc symbolsOnOff;

    // Palette colour of `colorID`; out-of-range ids draw grey rather than crash.
    Color ColorOf(int colorID) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void apply(int id);
};
