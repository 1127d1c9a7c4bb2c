// The game scene's keeper of levels and progress: loads the shipped level library over several frames
// with a progress bar, then starts the current level; serves the current level and the water-drop balance.
#pragma once
#include <vector>

#include "core/CallbackEvent.h"
#include "core/MFunc.h"
#include "core/Singleton.h"
#include "engine/Routine.h"
#include "levels/LevelData.h"

class CanvasGroup;
class Slider;

class DataManager : public Singleton<DataManager> {
public:
    // The progress bar's scale: a library of levels 0000 to 2020.
    static constexpr int kLibrarySize = 2021;

    // ---- design time ----
    Slider* loadingSlider = nullptr;
    CanvasGroup* canvasGroup = nullptr;

    // The loaded library, index = level number. A level whose text could not be read keeps its place
    // as an empty record (see `isBroken`), so every later level keeps its number.
    const std::vector<LevelData>& levelDatas() const { return _levelDatas; }
    MFunc onWaterDropChanged;
    CallbackEvent finishLoadEvt;

    // Stored progress (no in-memory copy: every read and write goes to the preference store).
    int currentLevel() const { return StoredCurrentLevel(); }
    int waterDrop() const;
    // The stored current level, for the services that live outside the game scene. A negative stored
    // value (never written by the game) reads as 0 and is repaired, with one log line.
    static int StoredCurrentLevel();

    void LoadCurrentLevel();
    void FinishCurrentLevel();
    bool AddWaterDrop(int amount);
    // Whether level `level` was left out of play because its text could not be read.
    bool isBroken(int level) const;

    void Start() override;
    bool loading() const { return _loading; }

    // Developer shortcut that steps the current level (bound to developer keys only).
    void click(bool increase);

private:
    Routine loadAllData();
    static void setCurrentLevel(int value);
    std::vector<LevelData> _levelDatas;
    std::vector<bool> _broken;
    bool _loading = false;
};
