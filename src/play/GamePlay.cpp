// The play controller: level building, the tap decisions, the win and its sequence, the tube layout,
// rewind and the extra tube. Every scene object it was given may be missing (tools and test boards),
// and every other subsystem is reached through its instance, which may be absent too.
#include "play/GamePlay.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "audio/SoundManager.h"
#include "currency/WaterDropCollect.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "levels/DataManager.h"
#include "levels/StarRule.h"
#include "play/BoardGlide.h"
#include "play/SolverHelp.h"
#include "puzzle/DifficultyCurve.h"
#include "puzzle/LevelRules.h"
#include "puzzle/TubeRules.h"
#include "services/ads/BridgeController.h"
#include "tubes/Tube.h"
#include "tubes/TubeFinish.h"
#include "tubes/TubePool.h"

namespace {
constexpr const char* kTubeKey = "CurrentTubeID";
constexpr float kRowWidth = 9.52f;
// A row of eight spans a little less, so the outer rims of the widest glass (1.34) stay inside the
// 10.8-unit view: 9.44 + 1.34 = 10.78.
constexpr float kFullRowWidth = 9.44f;
constexpr float kSingleRowY = -2.0f;
constexpr float kFirstRowY = 0.0f;
constexpr float kSecondRowY = -6.0f;
constexpr int kFirstRowOrder = 3;
constexpr int kSecondRowOrder = 12;
constexpr float kWinDelay = 1.8f;
// A rewind's water flows back in a quarter of a second (units of height per second).
constexpr float kFlowBackSpeed = 4.0f;
constexpr const char* kRuleHint = "Only SAME COLOR water can be poured on top of each other";

using Tovrin::Bridge::BridgeController;

void Show(GameObject* obj, bool shown) {
    if (obj) obj->SetActive(shown);
}
}  // namespace

// ---- creation ------------------------------------------------------------------------------

void GamePlay::Awake() {
    const float h = static_cast<float>(Screen::height());
    const float w = static_cast<float>(Screen::width());
    if (w > 0 && h > 0) {
        // Keeps 10.8 world units across on every screen shape; the layout rests on that.
        for (Camera* cam : cameras)
            if (cam) cam->orthographicSize = (h / w) * 9.6f / 1.7777778f;
        Screen::SetResolution(1080, static_cast<int>(h / w * 1080.0f), true);
    }
    Time::targetFrameRate = 60;
    if (top) top->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 150);
    tubes.clear();
    // The level library starts levels through this controller from now on.
    Enter(this, this);
}

// ---- stored style --------------------------------------------------------------------------

int GamePlay::currentTubeID() const {
    // The stored number is checked at every read, since the list of styles may be shorter than
    // when it was saved. With no styles at all the answer is still 0, so a caller must test for an
    // empty list before using it as an index, as currentPool does.
    const int stored = Prefs::GetInt(kTubeKey, 0);
    const int count = static_cast<int>(tubePools.size());
    if (stored >= 0 && stored < count) return stored;
    // Each bad value is logged once, not at every read. The separate flag is needed because no
    // value of _reportedTubeID could by itself mean "nothing reported yet".
    if (count > 0 && (!_reportedBadTubeID || _reportedTubeID != stored)) {
        _reportedBadTubeID = true;
        _reportedTubeID = stored;
        Log::Info("CurrentTubeID " + std::to_string(stored) + " names no tube style (there are " +
                  std::to_string(count) + "); using style 0");
    }
    return 0;
}

TubePool* GamePlay::currentPool() const {
    if (tubePools.empty()) return nullptr;
    return tubePools[currentTubeID()];
}

// Choosing the stored style again does nothing, so the board in play is kept. A new choice is
// stored before the reload because the load takes its tubes from currentPool, which reads the
// store; the level starts again from its first position.
void GamePlay::SelectTube(int tubeID) {
    if (tubeID == Prefs::GetInt(kTubeKey, 0)) return;
    Prefs::SetInt(kTubeKey, tubeID);
    if (DataManager* data = DataManager::instance())
        data->LoadCurrentLevel();
    else
        LoadLevel(levelData, level);  // a board without a level library replays its own level
}

// ---- heads-up state ------------------------------------------------------------------------

void GamePlay::SetRewindRemain(int value) {
    session->SetRewindRemain(value);
    showRewindRemain();
}

void GamePlay::showRewindRemain() {
    const int value = session->rewindRemain();
    if (_shownRewindRemain == value) return;
    _shownRewindRemain = value;
    if (rewindText) rewindText->text = std::to_string(value);
    Show(rewindAdsObj, value == 0);
}

void GamePlay::showAddedMoreTube(bool value) {
    if (_shownAddedMoreTube == value) return;
    _shownAddedMoreTube = value;
    if (moreTubeBtn) moreTubeBtn->interactable = !value;
    Show(moreTubeAdsObj, !value);
}

void GamePlay::setTutorialText(const std::string& line, bool shown) {
    if (!tutorialText) return;
    tutorialText->text = line;
    Show(tutorialText->gameObject(), shown);
}

// ---- level ---------------------------------------------------------------------------------

std::string GamePlay::LevelTitle(int level) {
    return "LEVEL " + std::to_string(level + 1);
}

void GamePlay::LoadLevel(const LevelData& data, int levelIndex) {
    if (levelIndex == 0 && tutorialText) Show(tutorialText->gameObject(), false);
    level = levelIndex;
    Tween::KillAll();
    // A win found just before this load must not finish the level that replaces it.
    CancelInvoke();
    if (vicotryPS) vicotryPS->Stop();
    SetRewindRemain(PlaySession::kFreeRewinds);
    if (rewindText) rewindText->text = std::to_string(rewindRemain());
    if (levelText) levelText->text = LevelTitle(levelIndex);
    if (hardBadge) hardBadge->SetActive(DifficultyCurve::IsPeak(levelIndex));
    showAddedMoreTube(false);
    levelData = data;

    // A fresh level starts with nothing lifted; the lifted tube is put back by its reset below.
    giver = nullptr;
    _guide.Reset();
    for (Tube* t : tubes)
        if (t) t->Reset();
    tubes.clear();

    // The session lays the record out by the level rules: a damaged tube count is bounded, and a unit
    // without a slot of its own is left out with a line, so no record can wrap round or overwrite.
    session->Load(data);
    const LevelRules::Layout layout = LevelRules::LayOut(data);
    if (layout.tubesAsked > LevelRules::kMostTubes)
        Log::Info("level " + std::to_string(levelIndex + 1) + " asks for " +
                  std::to_string(layout.tubesAsked) + " tubes; only the first " +
                  std::to_string(LevelRules::kMostTubes) + " are built");
    for (size_t unit = 0; unit < data.ballDatas.size(); ++unit) {
        if (layout.unitProblems[unit].empty()) continue;
        const BallData& ball = data.ballDatas[unit];
        Log::Info("level " + std::to_string(levelIndex + 1) + ": water unit " + std::to_string(unit) +
                  " (colour " + std::to_string(ball.colorID) + " at tube " +
                  std::to_string(ball.startPosition.x) + ", slot " + std::to_string(ball.startPosition.y) +
                  ") was left out: " + layout.unitProblems[unit]);
    }
    // The tubes show the session's board.
    const Board& board = session->board();
    for (int i = 0; i < board.size(); ++i) {
        Tube* t = takeTube(i);
        if (!t) break;
        for (int slot = 0; slot < TubeRules::kSlots; ++slot)
            if (TubeRules::IsFilled(board.tube(i)[slot])) t->AddWater(board.tube(i)[slot], slot);
    }

    calculateSpace();
    won = false;
    ++_levelLoads;
    _poursMade = 0;
}

void GamePlay::ShowLevelLine(const std::string& line) {
    if (levelText) levelText->text = line;
    if (hardBadge) hardBadge->SetActive(false);
}

void GamePlay::ClearBoard(const std::string& label) {
    Tween::KillAll();
    CancelInvoke();
    if (vicotryPS) vicotryPS->Stop();
    giver = nullptr;
    for (Tube* t : tubes)
        if (t) t->Reset();
    tubes.clear();
    session->Load({});
    levelData = {};
    won = false;
    Show(hand, false);
    if (tutorialText) Show(tutorialText->gameObject(), false);
    if (levelText) levelText->text = label;
    if (hardBadge) hardBadge->SetActive(false);
}

// ---- taps ----------------------------------------------------------------------------------

void GamePlay::SpeedUp() {
    Time::timeScale = 2.5f;
    // The fixed step grows with the time scale, 2.5 / 60 = about 0.0417, so there are still 60
    // steps per real second. doWin sets both values back.
    Time::fixedDeltaTime = Time::timeScale / 60.0f;
}

void GamePlay::NormalSpeed() {
    Time::timeScale = 1;
    Time::fixedDeltaTime = Time::timeScale / 60.0f;
}

void GamePlay::TapEmptySpace() {
    if (won) return;
    if (level == 0) {
        // The tutorial keeps its tube lifted; the hand shows where it goes.
        refuseOnTutorial(-1);
        return;
    }
    if (giver) putBackLifted();
}

void GamePlay::putBackLifted() {
    if (!giver) return;
    if (level == 0) return;  // the tutorial's tube stays lifted until it pours
    giver->ReturnToIdle(0);
    giver = nullptr;
}

void GamePlay::refuseOnTutorial(int k) {
    _guide.Refused(*this, k);
}

void GamePlay::UseTube(Tube* tube) {
    if (won || !tube) return;
    const auto it = std::find(tubes.begin(), tubes.end(), tube);
    const int k = it == tubes.end() ? -1 : static_cast<int>(it - tubes.begin());
    const int giverK =
        giver ? static_cast<int>(std::find(tubes.begin(), tubes.end(), giver) - tubes.begin()) : -1;

    if (!giver) {
        if (tube->busy()) {
            SpeedUp();
            return;
        }
        // On the first level only the tube the guide points at (or another that starts a shortest way)
        // lifts; any other tap brings the hand over to it.
        if (level == 0 && (tube->empty == 4 || !_guide.AllowsLift(*this, k))) {
            refuseOnTutorial(k);
            return;
        }
        if (tube->empty == 4) return;
        giver = tube;
        tube->Prepare();
        if (level == 0) _guide.Follow(*this, 0);
        return;
    }

    if (tube == giver) {
        if (level == 0)
            refuseOnTutorial(k);
        else
            putBackLifted();
        return;
    }

    const int amount = giver->PourableAmount(tube);
    if (amount >= 1) {
        if (level == 0 && !_guide.AllowsPour(*this, giverK, k)) {
            refuseOnTutorial(k);
            return;
        }
        giver->TranslateWater(tube, amount);
        giver = nullptr;
        ++plusOrder;
        ++_poursMade;
        if (level == 0) _guide.Follow(*this, 0);
        return;
    }
    if (tube->busy()) {
        SpeedUp();
        return;
    }
    if (level == 0 && !_guide.AllowsLift(*this, k)) {
        refuseOnTutorial(k);
        return;
    }
    giver->ReturnToIdle(0);
    giver = tube;
    tube->Prepare();
    if (level == 0) _guide.Follow(*this, 0);
}

void GamePlay::Update() {
    if (level == 0 && !tubes.empty()) _guide.Follow(*this, Time::unscaledDeltaTime);
}

// Unlike a tap, this never pours and does not follow the tutorial's restrictions; it only makes
// `tube` the lifted one. The search below keeps out a tube that is no longer on the board.
void GamePlay::LiftForHint(Tube* tube) {
    if (won || !tube || tube->busy() || tube == giver) return;
    if (std::find(tubes.begin(), tubes.end(), tube) == tubes.end()) return;
    if (giver) giver->ReturnToIdle(0);
    giver = tube;
    tube->Prepare();
}

void GamePlay::UnuseTube() {
    // Held at 0, so a call without a matching pour cannot make the order negative.
    plusOrder = std::max(0, plusOrder - 1);
}

// ---- win -----------------------------------------------------------------------------------

void GamePlay::CheckWin() {
    // The session's board decides, once no water is on its way: a tube that starts a level already full
    // of one colour counts, and a rewind's leftover completion flag does not.
    if (won || !session->IsWon()) return;
    won = true;
    if (giver) giver->ReturnToIdle(0);
    // The first levels' hints have done their work: none stays behind the level-complete panel.
    Show(hand, false);
    if (tutorialText) Show(tutorialText->gameObject(), false);
    // The last tube's bigger moment plays out before the panel.
    TubeFinish::CelebrateWin(tubes);
    Invoke([this] { doWin(); }, kWinDelay);
}

void GamePlay::doWin() {
    DataManager* data = DataManager::instance();
    SolverHelp* help = SolverHelp::instance();
    const int fewest = help ? help->FewestPoursForWin() : -1;
    const int previousBest = level >= 0 ? DataManager::BestPours(level) : -1;
    WaterDropCollect* collector = WaterDropCollect::instance();
    const int collected = collector ? collector->collectAmount() : 0;
    // Everything the win stores is one step: the level advance, its drops, the level's best pours and
    // stars, the win counts and the daily streak. A kill keeps all or none.
    std::optional<Prefs::Batch> win(std::in_place);
    DataManager::WinRecord record;
    if (data) {
        record = data->RecordWin(level, _poursMade, fewest, collected);
    } else {
        record.stars = StarRule::ForWin(_poursMade, fewest);
        record.paid = collected;
    }

    const int r = Random::Range(0, 4);
    if (finishText) {
        static const char* const kPraise[] = {"WELL DONE!", "AWESOME!", "AMAZING!", "GOOD JOB!"};
        finishText->text = kPraise[r];
    }
    NormalSpeed();

    if (vicotryPS) vicotryPS->Play();
    SoundManager* sound = SoundManager::instance();
    if (!victoryClips.empty()) {
        const auto& clip = victoryClips[Random::Range(0, static_cast<int>(victoryClips.size()))];
        if (sound && clip) sound->PlaySfx(clip, 0);
    }

    // Read after the win moved on: the store already names the next level, i.e. the one just won, 1-based.
    const int n = data ? data->currentLevel() : level + 1;
    using Kind = DataManager::PlayKind;
    // The bonus video multiplies what the win paid: a replay that raised no stars and the daily
    // puzzle (whose bonus is its own reward) offer none.
    const bool x4Offer = record.kind == Kind::Progress ? n > 3
                         : record.kind == Kind::Replay
                             ? record.paid > 0 && DataManager::StoredCurrentLevel() > 3
                             : false;
    if (showFinishPanel)
        showFinishPanel({record.kind == Kind::Progress ? collected : record.paid, x4Offer, _poursMade, fewest,
                         previousBest});
    if (winShown) winShown(record);
    win.reset();
    BridgeController* bridge = BridgeController::instance();
    if (!bridge) return;
    if (record.kind == Kind::Replay)
        bridge->TrackingDataGame("level_replay");
    else if (record.kind == Kind::Daily)
        bridge->TrackingDataGame("daily_puzzle");
    else if (n < 20 || n % 5 == 0)
        bridge->TrackingDataGame("level_finish_" + std::to_string(n));
}

void GamePlay::_ReplayOrNext() {
    // One action serves both cases, because a win has already moved the progress on: the current
    // level is then the next one, and without a win it is the same one again. Nothing is captured
    // and the managers are looked up when it runs, since this controller may be gone by the time
    // the advert closes.
    CallbackEvent onClosed([] {
        DataManager* data = DataManager::instance();
        Log::Info("load level " + std::to_string(data ? data->currentLevel() : 0));
        if (data) data->LoadCurrentLevel();
        if (WaterDropCollect* collector = WaterDropCollect::instance()) collector->Reset();
    });
    if (BridgeController* bridge = BridgeController::instance())
        bridge->ShowIntersitialAd(onClosed);
    else
        onClosed.Invoke();  // no services: no advert, the level follows at once
}

// ---- layout --------------------------------------------------------------------------------

void GamePlay::calculateSpace() {
    const int n = static_cast<int>(tubes.size());
    auto place = [this](int first, int count, float spacing, float height, int order) {
        for (int j = 0; j < count; ++j) {
            Tube* t = tubes[first + j];
            if (!t) continue;
            const float x = spacing * (1 - count) * 0.5f + spacing * static_cast<float>(j);
            t->transform().SetLocalPosition({x, height, 0});
            t->AnchorThePosition();
            t->SetOrder(order);
        }
    };
    // Rows of five and more spread over the same width, so the outer tubes keep a margin from the
    // screen's edge (five at the widest spacing would come within a third of a unit of it).
    auto spacing = [this](int count, float width) {
        return count >= 5 ? std::min(maxSpace, width / static_cast<float>(count - 1)) : maxSpace;
    };
    if (n <= 5) {
        place(0, n, spacing(n, kRowWidth - spaceToWall), kSingleRowY, kFirstRowOrder);
    } else {
        const int r1 = n / 2 + n % 2;
        const int r2 = n - r1;
        const float s1 = spacing(r1, r1 == 8 ? kFullRowWidth : kRowWidth - spaceToWall);
        const float s2 = spacing(r2, kRowWidth - spaceToWall);
        place(0, r1, s1, kFirstRowY, kFirstRowOrder);
        place(r1, r2, s2, kSecondRowY, kSecondRowOrder);
    }
    refreshTutorialHint();
}

void GamePlay::refreshTutorialHint() {
    if (level == 0) {
        // The guide points the hand at the first tube to lift (on the tutorial's board, tube 0).
        _guide.Reset();
        if (!tubes.empty()) _guide.Follow(*this, 0);
    } else if (level == 1) {
        Show(hand, false);
        setTutorialText(kRuleHint, true);
    } else {
        Show(hand, false);
        if (tutorialText) Show(tutorialText->gameObject(), false);
    }
}

// ---- history, rewind, extra tube -----------------------------------------------------------

Tube* GamePlay::takeTube(int id) {
    TubePool* pool = currentPool();
    Tube* t = pool ? pool->GetTube() : nullptr;
    if (!t) return nullptr;
    t->SetID(id);
    // The tube shows this session's board and reports to this controller; neither outlives the other.
    t->session = session;
    Handle<GamePlay> self(this);
    t->onTapped = [self](Tube* tapped) {
        if (GamePlay* play = self.get()) play->UseTube(tapped);
    };
    t->onPourEnded = [self] {
        if (GamePlay* play = self.get()) {
            play->UnuseTube();
            play->CheckWin();
        }
    };
    t->onRested = [] { NormalSpeed(); };
    t->plusOrder = [self] {
        const GamePlay* play = self.get();
        return play ? play->plusOrder : 0;
    };
    t->gameObject()->SetActive(true);
    tubes.push_back(t);
    return t;
}

void GamePlay::showSlotsOf(const History& record) {
    const int count = static_cast<int>(tubes.size());
    const Board& board = session->board();
    auto show = [&](Vector2Int at) {
        if (at.x < 0 || at.x >= count || at.x >= board.size() || at.y < 0 || at.y > 3 || !tubes[at.x]) return;
        WaterLayer* layer = tubes[at.x]->waterLayers[at.y];
        if (!layer) return;
        // The rules see the undone pour at once; the water is seen flowing back, no tube moving.
        const int color = board.tube(at.x)[at.y];
        if (TubeRules::IsFilled(color))
            layer->FlowIn(color, kFlowBackSpeed);
        else
            layer->Drain(kFlowBackSpeed);
        tubes[at.x]->GetCurrentStatus();
    };
    for (size_t i = 0; i < record.giver.size() && i < record.receiver.size(); ++i) {
        show(record.giver[i]);
        show(record.receiver[i]);
    }
}

void GamePlay::AddHistory(const History& history) {
    moves.push(history);
}

void GamePlay::_Rewind() {
    // A won level is over: undoing its last pour would leave the board unsolved under the panel.
    if (won) return;
    if (rewindRemain() == 0) {
        Handle<GamePlay> self(this);
        const CallbackEvent reward([self] {
            GamePlay* play = self.get();
            if (!play) return;
            play->SetRewindRemain(PlaySession::kFreeRewinds);
            if (BridgeController* b = BridgeController::instance()) b->TrackingDataGame("more_rewind");
        });
        if (BridgeController* bridge = BridgeController::instance())
            AskRewarded([&](const CallbackEvent& closed) { return bridge->ShowRewardedAd(reward, closed); },
                        advertAnswered);
        return;
    }
    // Refused while water is on its way or with nothing to undo; the slots then take the board again
    // at once, and the water is seen flowing back, no tube moving.
    const std::optional<History> record = session->Rewind();
    if (!record) return;
    showSlotsOf(*record);
    showRewindRemain();
    if (rewindText) rewindText->text = std::to_string(rewindRemain());
    if (SoundManager* sound = SoundManager::instance(); sound && rewindClip) sound->PlaySfx(rewindClip, 0);
}

void GamePlay::_MoreTube() {
    if (won || level == 0 || addedMoreTube()) return;
    BridgeController* bridge = BridgeController::instance();
    if (!bridge) return;
    Handle<GamePlay> self(this);
    const CallbackEvent reward([self] {
        GamePlay* play = self.get();
        if (!play) return;
        // Once per level, even if two rewards arrive for two quick presses.
        const std::optional<int> added = play->session->AddMoreTube();
        if (!added) return;
        play->showAddedMoreTube(true);
        const std::vector<Vec2> before = BoardGlide::Places(play->tubes);
        Tube* addedTube = play->takeTube(*added);
        if (SoundManager* sound = SoundManager::instance(); sound && play->moreTubeClip)
            sound->PlaySfx(play->moreTubeClip, 0);
        play->calculateSpace();
        // Nothing jumps: the tubes glide from where they stood to the new layout.
        BoardGlide::Glide(play->tubes, before, play->giver, addedTube);
        if (BridgeController* b = BridgeController::instance()) b->TrackingDataGame("more_tube");
    });
    AskRewarded([&](const CallbackEvent& closed) { return bridge->ShowRewardedAd(reward, closed); },
                advertAnswered);
}
