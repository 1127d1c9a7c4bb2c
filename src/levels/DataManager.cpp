// Level library loading and the progress store. The library is read in random batches over several
// frames so the progress bar moves; progress and the balance live only in the preference store.
#include "levels/DataManager.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Extension.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "levels/LevelFile.h"
#include "play/GamePlay.h"
#include "services/ads/BridgeController.h"

namespace {
constexpr const char* kCurrentLevelKey = "currentLevel";
constexpr const char* kWaterDropKey = "waterDrop";
constexpr int kStartScene = 0;

std::optional<std::string> LevelText(int n) {
    return Resources::LoadText("Levels/" + Extension::ConvertToStt(n, 4));
}
}  // namespace

// ---- stored progress -----------------------------------------------------------------------

int DataManager::StoredCurrentLevel() {
    const int stored = Prefs::GetInt(kCurrentLevelKey, 0);
    if (stored >= 0) return stored;
    // The game never writes a negative level; a damaged or hand-edited store starts over at level 1.
    Log::Info("currentLevel " + std::to_string(stored) + " is negative; starting again from level 0");
    Prefs::SetInt(kCurrentLevelKey, 0);
    return 0;
}

void DataManager::setCurrentLevel(int value) {
    Prefs::SetInt(kCurrentLevelKey, value);
}

int DataManager::waterDrop() const {
    const int stored = Prefs::GetInt(kWaterDropKey, 0);
    if (stored >= 0) return stored;
    // A negative balance would refuse every later payment; read it as an empty purse instead.
    Log::Info("waterDrop " + std::to_string(stored) + " is negative; the balance reads as 0");
    Prefs::SetInt(kWaterDropKey, 0);
    return 0;
}

bool DataManager::AddWaterDrop(int amount) {
    const int64_t sum = static_cast<int64_t>(waterDrop()) + amount;
    if (sum < 0 || sum > INT32_MAX) return false;
    Prefs::SetInt(kWaterDropKey, static_cast<int>(sum));
    if (onWaterDropChanged.HasSubscribers()) onWaterDropChanged.Invoke();
    return true;
}

// ---- levels --------------------------------------------------------------------------------

bool DataManager::isBroken(int level) const {
    return level >= 0 && level < static_cast<int>(_broken.size()) && _broken[level];
}

void DataManager::LoadCurrentLevel() {
    int c = currentLevel();
    const int count = static_cast<int>(_levelDatas.size());
    if (c >= count) return;
    if (isBroken(c)) {
        // A level that could not be read is passed over, as if it had been won.
        const int from = c;
        while (c < count && isBroken(c)) ++c;
        Log::Info("level " + std::to_string(from) + " cannot be played; moving on to level " +
                  std::to_string(c));
        setCurrentLevel(c);
        if (c >= count) return;
    }
    if (GamePlay* play = GamePlay::instance()) play->LoadLevel(_levelDatas[c], c);
}

void DataManager::FinishCurrentLevel() {
    const int c = currentLevel();
    Log::Info("level cu " + std::to_string(c));
    if (c < INT_MAX) setCurrentLevel(c + 1);
    Log::Info("level moi " + std::to_string(currentLevel()));
}

void DataManager::click(bool increase) {
    const int c = currentLevel();
    const int count = static_cast<int>(_levelDatas.size());
    int next = c;
    if (increase) {
        if (c < count) next = c + 1;
    } else if (c >= 1) {
        next = c - 1;
        while (next > 0 && isBroken(next)) --next;
        if (isBroken(next)) next = c;
    }
    if (next == c) return;
    setCurrentLevel(next);
    LoadCurrentLevel();
}

// ---- loading -------------------------------------------------------------------------------

void DataManager::Start() {
    if (!Tovrin::Bridge::BridgeController::instance()) {
        // Opened without the start scene: its services are missing, so go back through it.
        SceneManager::LoadScene(kStartScene);
        return;
    }
    StartCoroutine(loadAllData());
}

Routine DataManager::loadAllData() {
    _loading = true;
    if (loadingSlider) loadingSlider->maxValue = static_cast<float>(kLibrarySize);
    if (GamePlay* play = GamePlay::instance(); play && play->levelText)
        play->levelText->text = "Loading The Levels";
    _levelDatas.clear();
    _broken.clear();
    int n = 0;
    std::optional<std::string> text = LevelText(n);
    while (text) {
        const int r = Random::Range(1, 4);
        const int batch = r * r * 100;
        for (int i = 0; i < batch && text; ++i) {
            const std::string name = Extension::ConvertToStt(n, 4);
            LevelParseResult parsed = LevelFile::Parse(*text, name);
            if (parsed.level) {
                _levelDatas.push_back(std::move(*parsed.level));
                _broken.push_back(false);
            } else {
                // Keep its number taken, so every later level keeps its own; play passes over it.
                // A shipped level that cannot be read is a real fault of the build: say so as an error.
                Log::Error(parsed.error + "; level " + name + " is skipped");
                _levelDatas.emplace_back();
                _broken.push_back(true);
            }
            ++n;
            text = LevelText(n);
        }
        if (loadingSlider) loadingSlider->SetValue(static_cast<float>(n + 1));
        co_await NextFrame();
    }
    co_await Wait(Random::Range(0.2f, 0.5f));
    _loading = false;
    finishLoadEvt.Invoke();
    LoadCurrentLevel();
}
