// The play controller: turns a level record into tubes, turns taps into lifts and pours, detects the
// win and runs the win sequence; owns the heads-up texts, the tutorial hints, the stored tube style and
// the rewind and extra-tube buttons. One per game scene, reached through `instance()`.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stack>
#include <string>
#include <vector>

#include "core/AdvertAnswer.h"
#include "core/Singleton.h"
#include "engine/Math.h"
#include "levels/DataManager.h"
#include "levels/LevelPlayer.h"
#include "play/TutorialGuide.h"
#include "puzzle/LevelData.h"
#include "session/PlaySession.h"

class AudioClip;
class Button;
class Camera;
class FinishPanel;
class GameObject;
class ParticleSystem;
class RectTransform;
class Text;
class Tube;
class TubePool;

class GamePlay : public Singleton<GamePlay>, public LevelPlayer {
public:
    // ---- design time (assigned by the scene; read only here) ----
    float maxSpace = 2.2f;
    float spaceToWall = 1.4f;
    std::shared_ptr<AudioClip> moreTubeClip;
    std::shared_ptr<AudioClip> rewindClip;
    std::vector<std::shared_ptr<AudioClip>> victoryClips;
    std::vector<TubePool*> tubePools;
    Text* levelText = nullptr;
    GameObject* hardBadge = nullptr;  // "HARD" beside the level line, shown on the difficulty curve's peaks
    Text* rewindText = nullptr;
    Button* moreTubeBtn = nullptr;
    GameObject* rewindAdsObj = nullptr;
    GameObject* moreTubeAdsObj = nullptr;
    // The level-complete panel (for the scene and tools; the controller shows it through showFinishPanel).
    FinishPanel* finishPanel = nullptr;
    // What the level-complete panel shows for a win: the drops, the bonus offer, and the pours used,
    // the fewest possible and the best before ("pours used / fewest possible"; -1 when unknown).
    struct FinishShown {
        int drops = 0;
        bool x4Offer = false;
        int pours = 0;
        int fewest = -1;
        int previousBest = -1;
    };
    // Shows the panel (FinishPanel.Show) and its pour line; wired by the scene, which draws them.
    std::function<void(const FinishShown&)> showFinishPanel;
    Text* finishText = nullptr;
    ParticleSystem* vicotryPS = nullptr;
    GameObject* hand = nullptr;
    Text* tutorialText = nullptr;
    RectTransform* top = nullptr;
    std::vector<Camera*> cameras;
    // Told when the video of the extra tube or of the rewinds was not there or was closed early.
    AdvertAnswered advertAnswered;
    // Told what a win stored and paid once the level-complete panel has opened (the stars on it).
    std::function<void(const DataManager::WinRecord&)> winShown;

    // ---- level state ----
    // The level being played as the rules see it; the tubes draw its board.
    std::shared_ptr<PlaySession> session = std::make_shared<PlaySession>();
    std::vector<Tube*> tubes;
    // The session's rewind history, newest on top.
    std::stack<History>& moves = session->moves;
    LevelData levelData;
    int level = 0;
    int plusOrder = 0;
    bool won = false;
    Tube* giver = nullptr;

    int rewindRemain() const { return session->rewindRemain(); }
    void SetRewindRemain(int value);
    bool addedMoreTube() const { return session->addedMoreTube(); }
    // The stored tube style ("CurrentTubeID"); a value outside the pools reads as style 0.
    int currentTubeID() const;
    // Counts every change of the board's water (a load, a pour as it starts, a rewind, the extra tube),
    // so work done for one board can tell that the board has moved on.
    uint64_t boardGeneration() const { return session->generation(); }
    // Counts level loads; pours started in this level (a rewind does not take a pour back from it).
    int levelLoads() const { return _levelLoads; }
    int poursMade() const { return _poursMade; }
    // Lifts `tube` as a player's first tap would (putting back any other lifted tube); for the hint.
    void LiftForHint(Tube* tube);

    // ---- operations ----
    void LoadLevel(const LevelData& data, int level) override;
    // The level line of the top bar: "LEVEL 20".
    static std::string LevelTitle(int level);
    // Empties the board with no level in its place (every level is done); `label` takes the level line.
    void ClearBoard(const std::string& label) override;
    // A line in the level label in place of the level number (the library's loading line, "DAILY").
    void ShowLevelLine(const std::string& line) override;
    void SelectTube(int tubeID);
    void UseTube(Tube* tube);
    // A tap on the board where there is no tube: the lifted tube goes back, as tapping it again would.
    void TapEmptySpace();
    void UnuseTube();
    void CheckWin();
    void AddHistory(const History& history);
    void _Rewind();
    void _MoreTube();
    void _ReplayOrNext();

    void Awake() override;
    void Update() override;
    // The first level's guide (hand and hint line); for tests.
    const TutorialGuide& tutorialGuide() const { return _guide; }

    // Layout (exposed for tests and tools; the game calls it itself after loads and the extra tube).
    void calculateSpace();
    // Sets global speed-up when the player taps a busy tube.
    static void SpeedUp();
    // Back to normal speed (time scale 1, the fixed step 1/60): a tube came back to rest, or a win.
    static void NormalSpeed();

private:
    void doWin();
    void refreshTutorialHint();
    // Puts the lifted tube back, except the tutorial's first tube, which waits for its pour.
    void putBackLifted();
    void setTutorialText(const std::string& line, bool shown);
    TubePool* currentPool() const;
    // On the first level: a tap the guide turned down at tube k (-1: beside every tube).
    void refuseOnTutorial(int k);
    // Takes a tube of the stored style for tube `id`, shows the session's board in it and wires its
    // news to this controller; appends it to `tubes`.
    Tube* takeTube(int id);
    // After a rewind: the slots the record names show the session's board again.
    void showSlotsOf(const History& record);
    // The heads-up follows the session: the rewind count and its advert badge, the extra-tube button.
    void showRewindRemain();
    void showAddedMoreTube(bool value);
    TutorialGuide _guide;
    // What the heads-up shows now (nothing before the first level, so the first load draws it).
    std::optional<int> _shownRewindRemain;
    std::optional<bool> _shownAddedMoreTube;
    int _levelLoads = 0;
    int _poursMade = 0;
    // The last bad stored style that was reported, so a bad value is logged once, not at every load.
    mutable int _reportedTubeID = 0;
    mutable bool _reportedBadTubeID = false;
};
