// Solver help: watches the play controller's board generation from frame to frame, asks the board
// advisor about every settled board it has not yet seen, and acts on the answers that still fit the
// board. A hint is paid for in the same step that shows it, and only when there is a pour to show.
#include "play/SolverHelp.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "tubes/Tube.h"

namespace {
constexpr float kPulseSeconds = 1.4f;  // one breath of the buttons the notice points at
constexpr float kPulseScale = 0.07f;
constexpr float kMarkerBob = 0.14f;  // world units
constexpr float kMarkerBobSeconds = 0.9f;

void Show(GameObject* obj, bool shown) {
    if (obj && obj->activeSelf() != shown) obj->SetActive(shown);
}

void SetScale(GameObject* obj, float s) {
    if (obj) obj->transform().SetLocalScale({s, s, 1});
}

// Only asked once no water is on its way, so the session's board is the one the player sees.
bool Settled(const GamePlay* play) {
    return play->session->settled();
}
}  // namespace

std::string SolverHelp::NoticeText(bool extraTubeHelps) {
    return extraTubeHelps ? "No way to win from here.\nRewind, restart, or add a tube."
                          : "No way to win from here.\nRewind or restart.";
}

// The answer to a hint the balance does not cover: the error sound and a short shake of the button, a
// "no" the player sees without reading anything. One place, so it can follow the shop's own answer to
// a short balance once the two should match.
void SolverHelp::refuseShortBalance() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayError();
    if (!hintBtn) return;
    if (_shaking) StopCoroutine(_shaking);
    _shaking = StartCoroutine(shake(Handle<RectTransform>(RectTransform::Of(hintBtn->gameObject()))));
}

Routine SolverHelp::shake(Handle<RectTransform> target) {
    constexpr float kSeconds = 0.35f, kPixels = 14, kWobbles = 3;
    for (float t = 0; t < kSeconds; t += Time::unscaledDeltaTime) {
        RectTransform* rt = target.get();
        if (!rt) co_return;
        const float k = t / kSeconds;
        rt->anchoredPosition = _hintRest + Vec2{kPixels * std::sin(k * 6.2831853f * kWobbles) * (1 - k), 0};
        co_await NextFrame();
    }
    if (RectTransform* rt = target.get()) rt->anchoredPosition = _hintRest;
    _shaking = 0;
}

void SolverHelp::Awake() {
    _advisor = std::make_unique<BoardAdvisor>(maxStates);
    if (hintBtn)
        if (RectTransform* rt = RectTransform::Of(hintBtn->gameObject())) _hintRest = rt->anchoredPosition;
    Show(hintMarker, false);
    Show(deadEndNotice, false);
}

void SolverHelp::OnDestroy() {
    _advisor.reset();  // waits for a search under way; its answer finds no help and is dropped
}

int SolverHelp::nextHintPrice() const {
    // The session counts the hints of the level being played, and a load starts it again; the free
    // one is spent for the level for good.
    const bool free = firstHintFree && !FreeHintUsed(_level);
    const GamePlay* play = GamePlay::instance();
    return play ? play->session->NextHintPrice(hintPrice, free)
                : PlaySession().NextHintPrice(hintPrice, free);
}

bool SolverHelp::deadEndShown() const {
    return _noticeShown;
}

const BoardAdvisor::Advice* SolverHelp::currentAdvice() const {
    const GamePlay* play = GamePlay::instance();
    if (!play || !_haveAdvice || _advice.generation != play->boardGeneration()) return nullptr;
    return &_advice;
}

bool SolverHelp::extraTubeAvailable(const GamePlay* play) const {
    return play->level != 0 && !play->addedMoreTube();
}

void SolverHelp::refreshPrice() {
    const int price = nextHintPrice();
    Show(hintPriceIcon, price != 0);
    if (!hintPriceText) return;
    hintPriceText->text = price == 0 ? "FREE" : std::to_string(price);
    // "FREE" has the whole pill; a price leaves room for the drop.
    if (auto* rt = hintPriceText->GetComponent<RectTransform>()) {
        if (!_priceTextPlaced) {
            _priceTextRest = {rt->sizeDelta, rt->anchoredPosition};
            _priceTextPlaced = true;
        }
        rt->sizeDelta = price == 0 ? Vec2{-16, 0} : _priceTextRest[0];
        rt->anchoredPosition = price == 0 ? Vec2{0, 0} : _priceTextRest[1];
    }
}

bool SolverHelp::FreeHintUsed(int level) {
    return level >= 0 && Prefs::GetInt(kFreeHintKey, 0) == level + 1;
}

void SolverHelp::levelLoaded(GamePlay* play) {
    _seenLoads = play->levelLoads();
    _level = play->level;
    _fewestPours = -1;
    _fewestPending = false;
    clearHint();
    showNotice(false, false);
    refreshPrice();
    // The tutorial teaches the rule by hand: no hint button there.
    if (hintBtn) Show(hintBtn->gameObject(), play->level != 0);

    // The fewest pours for the level come from its starting board, whatever the player does meanwhile.
    if (_advisor && play->session->startBoard().size() > 0) {
        Handle<SolverHelp> self(this);
        const int loads = _seenLoads;
        _fewestPending = true;
        _advisor->Ask(play->session->startBoard(), 0, [self, loads](const BoardAdvisor::Advice& a) {
            SolverHelp* help = self.get();
            if (!help || help->_seenLoads != loads || !help->_fewestPending) return;
            help->_fewestPending = false;
            if (a.kind == BoardAdvisor::Kind::Winnable)
                help->_fewestPours = a.pours;
            else if (a.kind == BoardAdvisor::Kind::Unknown)
                Log::Info("solver help: no fewest pours for this level (" + a.error + ")");
        });
    }
}

int SolverHelp::FewestPoursForWin() {
    GamePlay* play = GamePlay::instance();
    if (_fewestPending && play && play->levelLoads() == _seenLoads) {
        _fewestPending = false;  // the worker's late answer is dropped
        LevelSolver solver(maxStates);
        const BoardAdvisor::Advice a = BoardAdvisor::Work(solver, play->session->startBoard());
        if (a.kind == BoardAdvisor::Kind::Winnable) _fewestPours = a.pours;
    }
    return _fewestPours;
}

void SolverHelp::Update() {
    GamePlay* play = GamePlay::instance();
    if (!play) return;
    if (play->levelLoads() != _seenLoads) levelLoaded(play);
    const uint64_t generation = play->boardGeneration();
    if (generation != _seenGeneration) {
        _seenGeneration = generation;
        // The board moved: a hint asked for the old board is void and its marks go.
        _hintWanted = false;
        clearHint();
    }
    // The player acted on the hint some other way (put the giver back, lifted another tube).
    if (hintShown() && (play->giver != _hintGiver.get() || !_hintReceiver.get())) clearHint();

    if (play->won || play->level == 0) {
        showNotice(false, false);
        return;
    }
    if (!_advisor || _asking || (_haveAdvice && _advice.generation == generation) || !Settled(play)) return;

    _askedBoard = play->session->board();
    // Not a single pour left: no need to wait for the solver to say so.
    if (!BoardAdvisor::AnyPour(_askedBoard) && !_askedBoard.IsWon()) showNotice(true, false);
    _asking = true;
    Handle<SolverHelp> self(this);
    _advisor->Ask(_askedBoard, generation, [self](const BoardAdvisor::Advice& a) {
        if (SolverHelp* help = self.get()) help->onAdvice(a);
    });
}

void SolverHelp::onAdvice(const BoardAdvisor::Advice& advice) {
    _asking = false;
    GamePlay* play = GamePlay::instance();
    if (!play) return;
    if (advice.generation != play->boardGeneration()) {
        Log::Info("solver help: an answer for an earlier board was dropped");
        return;
    }
    _advice = advice;
    _haveAdvice = true;
    _extraTubeHelps = false;
    if (advice.kind == BoardAdvisor::Kind::Unknown)
        Log::Info("solver help: gave up on this board (" + advice.error + "); no hint and no notice");
    const bool deadEnd = advice.kind == BoardAdvisor::Kind::DeadEnd;
    if (!play->won && play->level != 0) showNotice(deadEnd, false);
    if (_hintWanted) deliverHint(play);
    // The notice shows at once; whether the extra tube would rescue the board is a second question,
    // which may take longer (the bigger board can have many more positions to rule out).
    if (deadEnd && extraTubeAvailable(play)) {
        Board wider = _askedBoard;
        wider.AddTube();
        Handle<SolverHelp> self(this);
        _advisor->Ask(std::move(wider), advice.generation, [self](const BoardAdvisor::Advice& a) {
            if (SolverHelp* help = self.get()) help->onExtraTubeAdvice(a);
        });
    }
}

void SolverHelp::onExtraTubeAdvice(const BoardAdvisor::Advice& advice) {
    GamePlay* play = GamePlay::instance();
    // For an earlier board, or the tube was taken meanwhile (that changes the board too).
    if (!play || advice.generation != play->boardGeneration() || !extraTubeAvailable(play)) return;
    _extraTubeHelps = advice.kind == BoardAdvisor::Kind::Winnable;
    if (_noticeShown && _extraTubeHelps) showNotice(true, true);
}

void SolverHelp::_Hint() {
    GamePlay* play = GamePlay::instance();
    if (!play || play->won || play->level == 0 || hintShown()) return;
    const int price = nextHintPrice();
    DataManager* data = DataManager::instance();
    const int balance = data ? data->waterDrop() : 0;
    if (price > balance) {
        refuseShortBalance();
        return;
    }
    _hintWanted = true;
    if (currentAdvice()) deliverHint(play);
}

void SolverHelp::deliverHint(GamePlay* play) {
    _hintWanted = false;
    const BoardAdvisor::Advice& a = _advice;
    // Nothing to show, nothing paid.
    if (play->won || a.kind != BoardAdvisor::Kind::Winnable || !a.firstPour) return;
    const int n = static_cast<int>(play->tubes.size());
    const LevelSolver::Move m = *a.firstPour;
    if (m.from < 0 || m.from >= n || m.to < 0 || m.to >= n) return;
    Tube* giver = play->tubes[m.from];
    Tube* receiver = play->tubes[m.to];
    if (!giver || !receiver || giver->busy()) return;

    // Paid and shown in one step: the payment is the one stored write, and the marks follow at once.
    const int price = nextHintPrice();
    if (price > 0) {
        DataManager* data = DataManager::instance();
        if (!data || !data->AddWaterDrop(-price)) {
            refuseShortBalance();
            return;
        }
    }
    play->session->HintShown();
    // The free one is spent for this level for good: a restart or a relaunch does not give it back.
    // The daily puzzle (no level of the progress) leaves the progress level's record alone.
    if (price == 0 && _level >= 0) Prefs::SetInt(kFreeHintKey, _level + 1);
    refreshPrice();
    play->LiftForHint(giver);
    _hintGiver = giver;
    _hintReceiver = receiver;
    Show(hintMarker, true);
    Log::Info("hint: pour tube " + std::to_string(m.from) + " into tube " + std::to_string(m.to) +
              (price > 0 ? " for " + std::to_string(price) + " drops" : " (free)"));
}

void SolverHelp::clearHint() {
    _hintGiver.reset();
    _hintReceiver.reset();
    Show(hintMarker, false);
}

void SolverHelp::showNotice(bool shown, bool extraTubeHelps) {
    if (deadEndText && (shown != _noticeShown || extraTubeHelps != _noticeExtraTube))
        deadEndText->text = NoticeText(extraTubeHelps);
    const bool wasExtra = _noticeExtraTube;
    _noticeExtraTube = shown && extraTubeHelps;
    if (shown == _noticeShown && wasExtra == _noticeExtraTube) return;
    _noticeShown = shown;
    Show(deadEndNotice, shown);
    // No pour to hint at on a dead end: the button says so by greying out.
    if (hintBtn) hintBtn->interactable = !shown;
    if (!shown || !_noticeExtraTube) SetScale(moreTubeObj, 1);
    if (!shown) {
        SetScale(rewindObj, 1);
        SetScale(replayObj, 1);
    }
    _pulseClock = 0;
}

void SolverHelp::LateUpdate() {
    if (Tube* receiver = _hintReceiver.get(); receiver && hintMarker) {
        const float bob =
            kMarkerBob * 0.5f *
            (1 - std::cos(static_cast<float>(Time::unscaledTime) * 6.2831853f / kMarkerBobSeconds));
        const Vec2 at = receiver->idlePos + Vec2{0, markerHeight + bob};
        hintMarker->transform().SetPosition({at.x, at.y, 0});
    }
    if (_noticeShown) {
        _pulseClock += Time::unscaledDeltaTime;
        const float s = 1 + kPulseScale * 0.5f * (1 - std::cos(_pulseClock * 6.2831853f / kPulseSeconds));
        SetScale(rewindObj, s);
        SetScale(replayObj, s);
        if (_noticeExtraTube) SetScale(moreTubeObj, s);
    }
}
