// The chosen background and the water palette. The background is stored by id only; a stored id the
// game no longer has (a release with fewer backgrounds) is repaired to the first background.
#include "shop/ThemeManager.h"

#include <string>

#include "art/WaterPalette.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SpriteRenderer.h"

namespace {
constexpr const char* kKey = "currentBGID";
}  // namespace

int ThemeManager::currentBgID() const {
    const int id = Prefs::GetInt(kKey, 0);
    const int count = static_cast<int>(bgMaterials.size());
    if (count > 0 && (id < 0 || id >= count)) {
        Log::Info("currentBGID " + std::to_string(id) + " is not one of the " + std::to_string(count) +
                  " backgrounds; showing background 0");
        Prefs::SetInt(kKey, 0);
        return 0;
    }
    return id;
}

void ThemeManager::Start() {
    apply(currentBgID());
}

void ThemeManager::SetBg(int id) {
    if (id < 0 || id >= static_cast<int>(bgMaterials.size())) {
        Log::Info("background " + std::to_string(id) + " does not exist; the background stays");
        return;
    }
    Prefs::SetInt(kKey, id);
    apply(id);
}

void ThemeManager::NextBG() {
    int id = currentBgID() + 1;
    if (id >= static_cast<int>(bgMaterials.size())) id = 0;
    Prefs::SetInt(kKey, id);
    apply(id);
}

bool ThemeManager::symbols() {
    return WaterPalette::symbols();
}

void ThemeManager::StoreSymbols(bool value) {
    WaterPalette::StoreSymbols(value);
}

void ThemeManager::Awake() {
    // The water draws with this theme's palette while it lives.
    WaterPalette::Forget();
    WaterPalette::Lend(&colors);
}

void ThemeManager::OnDestroy() {
    WaterPalette::Forget();
    if (WaterPalette::lent() == &colors) WaterPalette::Lend(nullptr);
}

void ThemeManager::SetSymbols(bool value) {
    if (value == symbols()) return;
    StoreSymbols(value);
    if (symbolsOnOff.HasSubscribers()) symbolsOnOff.Invoke();
}

Color ThemeManager::ColorOf(int colorID) const {
    if (colorID < 0 || colorID >= static_cast<int>(colors.size())) return WaterPalette::kUnknown;
    return colors[colorID];
}

void ThemeManager::apply(int id) {
    if (!bgMesh || id < 0 || id >= static_cast<int>(bgMaterials.size())) return;
    // The surface keeps the size the scene gave it (the whole view); only the picture changes.
    const Vec2 size = bgMesh->size;
    const Vec2 pivot = bgMesh->pivot;
    bgMesh->sprite = bgMaterials[id];
    bgMesh->size = size;
    bgMesh->pivot = pivot;
}
