// The level editor's controller: the level number and count fields, the colour tubes and empty-tube
// placeholders on screen, opening a level file of the typed number and saving the painted level into
// the data folder's "/Levels" before moving on to the next number.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/World.h"
#include "puzzle/LevelData.h"

class Button;
class CanvasGroup;
class EditorVerdict;
class GameObject;
class InputField;
class Text;
class TubeEditor;

class LevelEditor : public Singleton<LevelEditor> {
public:
    // Highest level number the field takes (1-based); the file names grow a fifth digit past 9999.
    static constexpr long long kMaxLevelNumber = 99999;
    static constexpr int kMaxEmpty = 6;
    static constexpr float kSaveSeconds = 0.3f;

    // ---- design time ----
    Prefab<TubeEditor> originTube;  // a colour tube with its cells, built under `tubeParent`
    GameObject* tubeParent = nullptr;
    Prefab<GameObject> originEmpty;  // an empty-tube placeholder, built under `emptyParent`
    GameObject* emptyParent = nullptr;
    InputField* levelIDIF = nullptr;
    InputField* tubeCountIF = nullptr;
    InputField* emptyCountIF = nullptr;
    Button* saveBtn = nullptr;
    Text* saveText = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    // Where problems and saves are reported to the designer.
    Text* statusText = nullptr;
    Color statusColor{0.2f, 0.25f, 0.4f, 1};
    Color problemColor{0.8f, 0.15f, 0.15f, 1};
    EditorVerdict* verdict = nullptr;
    // Asks before an unsolvable level is saved; its buttons run _ConfirmSave and _CancelSave.
    GameObject* confirmPanel = nullptr;
    // Most colour tubes: one per palette colour (0: the theme's palette size).
    int maxTubeCount = 0;
    // A level number to open once the editor has started (empty: none).
    std::string openAtStart;
    // Asked to play the level on screen (wired by the scene): the level, and the level number's text so
    // the editor can come back to it.
    std::function<void(const LevelData& level, const std::string& levelNumber)> playRequested;

    // ---- working state ----
    int tubeCount() const { return tubeCount_; }
    int empty() const { return empty_; }
    std::vector<TubeEditor*> tubes;
    std::vector<GameObject*> empties;
    std::string path;
    bool created = false;

    void Start() override;
    // Keys: Tab moves to the next field (applying the one left), S saves, and while the question about
    // an unsolvable level is open Return saves anyway and Escape goes back to editing.
    void Update() override;

    void _setTubeCount();
    void _setEmptyCount();
    void _checkExistLevel();
    // A field's editing ended: Return applies it; leaving it (a click elsewhere, Tab) applies it only
    // when its text changed, so a stray click into a field never wipes the painting.
    void _endEdit(InputField* field);
    void _SaveAndNext();
    void _ConfirmSave();
    void _CancelSave();
    // The Play button: hands the level on screen to `playRequested` once every unit is placed.
    void _Play();
    // Comes back to a level handed to Play: its number in the field, its counts, and its units placed
    // one a frame, as opening a level file does. Nothing is written.
    void Resume(const std::string& levelNumber, const LevelData& level);

    // The level on screen in the level text layout: filled cells only, tube by tube, in cell order.
    std::string getLevelJData() const;
    LevelData CurrentLevel() const;
    // Every offered unit is placed and no level is being opened: the solver may judge the board.
    bool readyToCheck() const;
    bool opening() const { return opening_; }
    bool saving() const { return saving_; }
    const std::string& status() const { return status_; }

    // What a number field holds: nothing, a whole number (its size, any sign dropped), or neither.
    struct FieldNumber {
        enum class Kind { Empty, Number, TooLarge, NotANumber } kind = Kind::Empty;
        long long value = 0;
    };
    static FieldNumber ReadNumber(const std::string& text);

private:
    void createTubes();
    void createEmpties();
    Routine loadExist(std::vector<BallData> balls, std::string name);
    void next(long long levelNumber);
    // The 1-based level number in the field (empty: 1); false, with the reason shown, when it is none.
    bool levelNumber(long long& number);
    int readCount(InputField* field, int current, int lowest, int highest, const char* what);
    void report(const std::string& line, bool problem);
    void endSaving();

    int tubeCount_ = 0;
    int empty_ = 0;
    bool opening_ = false;
    bool saving_ = false;
    uint64_t builds_ = 0;  // tube rebuilds so far; a level being opened stops at the next one
    RoutineId loading_ = 0;
    uint64_t confirmedGeneration_ = UINT64_MAX;  // the unsolvable board the designer chose to keep
    std::string status_;
    std::string openedText_;  // the level number text last opened
};
