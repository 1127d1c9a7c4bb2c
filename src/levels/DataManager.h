// The game scene's keeper of levels and progress: loads the shipped level library over several frames
// with a progress bar, then starts the current level; serves the current level and the water-drop balance.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/CallbackEvent.h"
#include "core/MFunc.h"
#include "core/Singleton.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/services/WorkerPool.h"
#include "puzzle/LevelData.h"

class CanvasGroup;
class LevelsCompletePanel;
class Slider;

class DataManager : public Singleton<DataManager> {
public:
    // The progress bar's scale: a library of levels 0000 to 2020.
    static constexpr int kLibrarySize = 2021;

    // What the level being played is: the player's progress, a level won before and played again, or
    // the daily puzzle.
    enum class PlayKind { Progress, Replay, Daily };

    // ---- design time ----
    Slider* loadingSlider = nullptr;
    // Drops the first win of a day's daily puzzle pays on top of the drops the board collected.
    int dailyBonus = 100;
    CanvasGroup* canvasGroup = nullptr;
    // Shown in place of a level once none is left to play (may be absent: tools, tests).
    LevelsCompletePanel* completePanel = nullptr;
    // Shows `completePanel` with the library's size; wired by the scene (the panel is drawn above).
    std::function<void(int levels)> showCompletePanel;

    // The loaded library, index = level number, up to the highest numbered level file. A level whose
    // file is missing, whose text could not be read, or whose record cannot be played (see LevelRules)
    // keeps its place as an empty record (see `isBroken`), so every later level keeps its number.
    const std::vector<LevelData>& levelDatas() const { return _levelDatas; }
    MFunc onWaterDropChanged;
    CallbackEvent finishLoadEvt;

    // The level to play: the stored progress (no in-memory copy: every read goes to the preference
    // store), passed over broken levels for this run only, or the level being played again after
    // every level was complete. It may equal the library's size: nothing is left to play.
    int currentLevel() const;
    // The level the stored progress stands at (passed over broken levels), whatever is being played.
    int progressLevel() const;
    int waterDrop() const;
    // The stored current level, for the services that live outside the game scene. A negative stored
    // value (never written by the game) reads as 0 and is repaired, with one log line.
    static int StoredCurrentLevel();
    // The start scene's services bridge says it is up; a game scene opened without it goes back to
    // the start scene (see Start).
    static void StartSceneRan(const Component* services) { _services = services; }
    // Reads and parses the whole library now, on any thread (the game scene does it on a worker while
    // the start screen shows); the next library load takes these levels instead of reading them again.
    static void PrefetchLibrary();

    // Starts the current level; with none left, shows `completePanel` over an empty board instead.
    void LoadCurrentLevel();
    // The win: the stored progress moves on to the level after the one won (the caller groups it with
    // the drops in a Prefs::Batch). A level played again moves on in memory only.
    void FinishCurrentLevel();
    // The fewest pours any win of level `level` took ("bestPours" + the level number), -1 before the
    // first win. Recording keeps the smaller of the stored and the new count.
    static int BestPours(int level);
    static void RecordPours(int level, int pours);
    bool AddWaterDrop(int amount);
    // Whether level `level` was left out of play because its file is missing or its text could not be
    // read or played.
    bool isBroken(int level) const;
    // Plays level `level` again when it was won before (it lies behind the stored current level), and
    // the levels after it on "next" until they reach the stored progress, which they never move; the
    // current level itself simply plays. Refused (false) for a level beyond the current one (locked),
    // one that cannot be played or one not loaded.
    bool ReplayLevel(int level);
    bool replaying() const { return _replaying.has_value(); }
    // Starts making day `day`'s daily puzzle for the player's stage on the shared worker pool (the card
    // does this as it opens), so playing it need not wait; asking again for the same puzzle does nothing.
    void PrepareDaily(int64_t day);
    // Whether day `day`'s puzzle for the player's stage is made, so PlayDaily would start it at once
    // (asks for it to be made when nobody has).
    bool DailyReady(int64_t day);
    // Plays day `day`'s daily puzzle, made from the date and the player's stage: made here when the pool
    // has not started it yet, waited for while a worker is making it (the card asks DailyReady first, so
    // the page's thread neither waits nor makes it). "Next" after its win goes back to the player's
    // progress. Refused before the library has loaded.
    bool PlayDaily(int64_t day);
    PlayKind playKind() const;
    // The day of the daily puzzle being played (-1 when none is).
    int64_t dailyDay() const { return _daily ? _daily->day : -1; }

    // What a win stored and pays, as the level-complete panel shows it.
    struct WinRecord {
        PlayKind kind = PlayKind::Progress;
        int stars = 1;
        int previousStars = 0;  // the level's best before this win (0: none)
        bool starsRaised = false;
        int paid = 0;        // drops added to the balance by the win (the board's drops and any bonus)
        int dailyBonus = 0;  // of which the daily puzzle's bonus
        int streak = 0;      // the daily streak after the win
    };
    // The win of the level being played (`level`, as the play controller numbers it), in `pours` pours
    // against `fewestPours` (-1: not known), with `collected` drops on the board: the progress moves
    // on, the best pours and stars, the win counts, the daily streak and the drops it pays are written
    // (the caller holds them in one Prefs::Batch). A replay pays the board's drops only when it raises
    // the level's stars; the daily puzzle pays its drops and bonus once a day.
    WinRecord RecordWin(int level, int pours, int fewestPours, int collected);

    void Start() override;
    bool loading() const { return _loading; }
    // True once the whole library has been read.
    bool loaded() const { return _loaded; }

    // Developer shortcut that steps the current level (bound to developer keys only).
    void click(bool increase);

private:
    Routine loadAllData();
    static void setCurrentLevel(int value);
    // The first level from `level` on that can be played (the library's size when none can).
    int playableFrom(int level) const;
    void showComplete();
    std::vector<LevelData> _levelDatas;
    std::vector<bool> _broken;
    bool _loading = false;
    bool _loaded = false;
    std::optional<int> _replaying;
    static inline Handle<Component> _services;
    struct Daily {
        int64_t day = -1;
        LevelData level;
    };
    std::optional<Daily> _daily;
    // The daily puzzle being made on the pool, and for which day and difficulty.
    WorkerPool::Task<LevelData> _preparedDaily;
    int64_t _preparedDay = -1;
    int _preparedDifficulty = -1;
    // The stored level last reported as passed over, so the line is written once, not at every load.
    int _reportedPassOver = -1;
};
