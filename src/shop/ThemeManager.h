// The look shared by the play scene: the chosen background behind the tubes and the water palette
// from which every colour id takes its display colour.
#pragma once
#include <memory>
#include <vector>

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
    // Palette colour of `colorID`; out-of-range ids draw grey rather than crash.
    Color ColorOf(int colorID) const;

    void Start() override;

private:
    void apply(int id);
};
