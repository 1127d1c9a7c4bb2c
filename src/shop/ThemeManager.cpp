// The chosen background and the water palette. The background is stored by id only; a stored id the
// game no longer has (a release with fewer backgrounds) is repaired to the first background.
#include "shop/ThemeManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SpriteRenderer.h"

namespace {
constexpr const char* kKey = "currentBGID";
constexpr const char* kSymbolsKey = "symbols";
constexpr int kSymbolsOn = 2021;
const Color kUnknownColour{0.5f, 0.5f, 0.5f, 1.0f};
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
    if (_symbolsForPictures) return true;
    if (_symbols < 0) _symbols = Prefs::GetInt(kSymbolsKey, 0) == kSymbolsOn ? 1 : 0;
    return _symbols == 1;
}

void ThemeManager::StoreSymbols(bool value) {
    if (value == symbols()) return;
    Prefs::SetInt(kSymbolsKey, value ? kSymbolsOn : 0);
    _symbols = value ? 1 : 0;
}

void ThemeManager::Awake() {
    _symbols = -1;
}

void ThemeManager::OnDestroy() {
    _symbols = -1;
}

void ThemeManager::SetSymbols(bool value) {
    if (value == symbols()) return;
    StoreSymbols(value);
    if (symbolsOnOff.HasSubscribers()) symbolsOnOff.Invoke();
}

Color ThemeManager::ColorOf(int colorID) const {
    if (colorID < 0 || colorID >= static_cast<int>(colors.size())) return kUnknownColour;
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
