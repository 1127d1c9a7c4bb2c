// Help from the solver during play: the hint button (the first pour of an optimal solution, shown by
// lifting the giver and marking the receiver), the calm notice when the board can no longer be won, and
// the fewest pours the level can be won in. The solving runs on the board advisor's worker; the frame
// never waits for it, and an answer for a board that has moved on since is dropped. One per game scene.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "play/BoardAdvisor.h"
#include "tubes/Tube.h"

class Button;
class RectTransform;
class GameObject;
class GamePlay;
class Text;

class SolverHelp : public Singleton<SolverHelp> {
public:
    // ---- design time ----
    int hintPrice = 25;         // drops per hint
    bool firstHintFree = true;  // the first hint shown in each level costs nothing
    Button* hintBtn = nullptr;
    Text* hintPriceText = nullptr;        // the price on the button ("FREE" while the next hint is free)
    GameObject* hintPriceIcon = nullptr;  // the drop beside the price; hidden while the hint is free
    GameObject* hintMarker = nullptr;     // world marker over the receiver of the hinted pour
    float markerHeight = 1.0f;            // above the receiver's resting place, world units
    GameObject* deadEndNotice = nullptr;
    Text* deadEndText = nullptr;
    // The buttons the notice points at; they pulse while it shows.
    GameObject* rewindObj = nullptr;
    GameObject* replayObj = nullptr;
    GameObject* moreTubeObj = nullptr;
    // Searches stop after this many states and give up quietly.
    size_t maxStates = BoardAdvisor::kMaxStates;

    // ---- operations ----
    void _Hint();
    // Fewest pours that win the level being played, from its starting board; -1 until known.
    int fewestPours() const { return _fewestPours; }
    // The same, for the win: when the worker has not answered yet (a loaded machine), the level's
    // starting board is solved here and now, so a win's stars never depend on the worker's pace.
    int FewestPoursForWin();
    // The price of the next hint in this level.
    int nextHintPrice() const;
    // The level (0-based) whose free hint was taken, stored plus one. One mark is enough: play moves on
    // to a level whose free hint is still to take.
    static constexpr const char* kFreeHintKey = "freeHintLevel";
    static bool FreeHintUsed(int level);
    bool hintShown() const { return !_hintReceiver.empty(); }
    Tube* hintGiver() const { return _hintGiver.get(); }
    Tube* hintReceiver() const { return _hintReceiver.get(); }
    bool deadEndShown() const;
    // The board can no longer be won, but one more empty tube (still to be had) would make it winnable.
    bool extraTubeHelps() const { return _extraTubeHelps; }
    // The advice for the board as it stands, once it has come back (tests, tools).
    const BoardAdvisor::Advice* currentAdvice() const;
    // Questions to the solver not yet answered.
    int pendingQuestions() const { return _advisor ? _advisor->pending() : 0; }
    BoardAdvisor* advisorForTests() const { return _advisor.get(); }

    static std::string NoticeText(bool extraTubeHelps);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void levelLoaded(GamePlay* play);
    void onAdvice(const BoardAdvisor::Advice& advice);
    void onExtraTubeAdvice(const BoardAdvisor::Advice& advice);
    void deliverHint(GamePlay* play);
    void clearHint();
    void showNotice(bool shown, bool extraTubeHelps);
    void refreshPrice();
    bool extraTubeAvailable(const GamePlay* play) const;
    void refuseShortBalance();
    Routine shake(Handle<RectTransform> target);

    std::unique_ptr<BoardAdvisor> _advisor;
    uint64_t _seenGeneration = 0;
    int _seenLoads = -1;
    bool _asking = false;  // a question about the board is with the worker
    bool _haveAdvice = false;
    BoardAdvisor::Advice _advice;
    Board _askedBoard;               // the board of the question with the worker
    bool _extraTubeHelps = false;    // for the board of `_advice`
    bool _hintWanted = false;
    int _level = -1;  // the level being played
    Handle<Tube> _hintGiver, _hintReceiver;
    int _fewestPours = -1;
    bool _fewestPending = false;  // the starting board's question is still with the worker
    bool _noticeShown = false;
    bool _noticeExtraTube = false;
    float _pulseClock = 0;
    Vec2 _hintRest{};  // the hint button's place, which a shake returns it to
    RoutineId _shaking = 0;
    bool _priceTextPlaced = false;
    std::array<Vec2, 2> _priceTextRest{};  // the price text's size and place beside the drop
};
