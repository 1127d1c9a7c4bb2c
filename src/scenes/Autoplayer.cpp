// Solver-driven taps through the engine's input queue, one decision per settled board.
#include "scenes/Autoplayer.h"

#include <cstdio>
#include <string>

#include "currency/WaterDropCollect.h"
#include "engine/App.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "levels/DailyPuzzle.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "services/promotion/CrossPromotionManager.h"
#include "tubes/Tube.h"
#include "ui/FinishPanel.h"
#include "ui/StarRow.h"

namespace {
// Corners 0 and 2 are taken as diagonal opposites, so their midpoint is the centre: (100, 200) and
// (300, 260) give (200, 230).
Vec2 ScreenCentre(GameObject* obj) {
    Vec2 c[4];
    RectTransform::Of(obj)->GetScreenCorners(c);
    return (c[0] + c[2]) * 0.5f;
}
}  // namespace

// Only queues the press and the release, both at the same pixel, and does nothing without a main
// camera or a tube. The result shows once the input queue is worked through, so callers wait some
// frames before reading the board.
void Autoplayer::Tap(Tube* tube) {
    Camera* cam = Camera::main();
    if (!cam || !tube) return;
    Vec2 world = tube->transform().position().xy();
    // The collider's centre is preferred to the tube's own position. Its offset is in the
    // collider's local space, so it goes through that object's transform first.
    if (tube->coll) world = tube->coll->transform().TransformPoint(tube->coll->offset);
    const Vec2 px = cam->WorldToScreen(world);
    Input::QueuePointerDown(px);
    Input::QueuePointerUp(px);
}

// A missing controller or a positive plusOrder counts as not at rest. Beyond that, one tube that
// is busy or still tweening is enough to hold the next decision back.
bool Autoplayer::BoardAtRest() const {
    GamePlay* gp = GamePlay::instance();
    if (!gp || gp->plusOrder > 0) return false;
    for (Tube* t : gp->tubes)
        if (t->busy() || t->tweener.IsActive()) return false;
    return true;
}

// Ends the whole run, not just this level: the failure is counted and Finish quits. pending_ keeps
// its move after the taps, so a level that ran out of time still reports the last pour tried; when
// the solver found none it is empty and the move's details are left out.
void Autoplayer::Fail(const char* why) {
    GamePlay* gp = GamePlay::instance();
    std::printf("level %d: not won (%s)\n", gp ? gp->level + 1 : level_ + 1, why);
    if (pending_ && gp) {
        Tube* t = gp->tubes[pending_->from];
        Vec2 world = t->coll ? t->coll->transform().TransformPoint(t->coll->offset) : Vec2{};
        // Shows whether something else lies over the giver at the point that was tapped.
        Collider2D* top = Collider2D::TopmostAt(world);
        std::printf(
            "  move %d->%d, tap at world %.2f %.2f, topmost %s, giver %s reached world %d\n", pending_->from,
            pending_->to, world.x, world.y, top ? top->gameObject()->name.c_str() : "none",
            gp->giver ? gp->giver->gameObject()->name.c_str() : "none", EventSystem::lastPressReachedWorld());
    }
    if (GameObject* hit = EventSystem::lastPressTarget())
        std::printf("  the last press went to %s\n", hit->name.c_str());
    std::fflush(stdout);
    ++failures_;
    Finish();
}

// finished_ is set before the quit is asked for, so an Update that still runs afterwards returns
// at once.
void Autoplayer::Finish() {
    finished_ = true;
    App::Quit();
}

// Tries each other tube as receiver on a copy of the board, solves what is left and keeps the pour
// with the shortest rest. If pours into tubes 1 and 3 leave 7 and 5 moves, it returns the one into
// 3; on a tie the lower index stays. Empty when no pour leads to a solved board. Every candidate
// costs a full solve.
std::optional<LevelSolver::Move> Autoplayer::BestPourFrom(int from, const LevelSolver::Board& board) {
    std::optional<LevelSolver::Move> best;
    size_t bestLength = SIZE_MAX;
    for (int to = 0; to < static_cast<int>(board.size()); ++to) {
        if (to == from) continue;
        LevelSolver::Board after = board;
        // Apply changes the copy in place; a result of 0 or less means there is no pour to follow
        // up.
        if (LevelSolver::Apply(after, {from, to}) <= 0) continue;
        const LevelSolver::Result r = solver_.Solve(after);
        if (r.solved() && r.moves.size() < bestLength) {
            bestLength = r.moves.size();
            best = LevelSolver::Move{from, to};
        }
    }
    return best;
}

void Autoplayer::Update() {
    if (finished_) return;
    GamePlay* gp = GamePlay::instance();
    DataManager* dm = DataManager::instance();
    // Level indices are 0-based, so with 50 levels a current level of 50 is past the end. This has
    // to come before the guards below, which return without ending the run.
    if (gp && dm && dm->loaded() && dm->currentLevel() >= static_cast<int>(dm->levelDatas().size())) {
        // Nothing is left to play: waiting would never end.
        std::fprintf(stderr,
                     "autoplay: every level is complete (the stored current level is %d, the library holds "
                     "%zu levels); nothing to play\n",
                     DataManager::StoredCurrentLevel(), dm->levelDatas().size());
        ++failures_;
        return Finish();
    }
    if (!gp || !dm || dm->loading() || gp->tubes.empty()) return;
    // Set to 2, this skips two updates and the third one acts. Frames in which the guard above
    // returns are not counted.
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }

    switch (phase_) {
        case Phase::Done:
            return Finish();
        case Phase::WaitForLevel:
            // The level just finished may still be up after its next button was tapped; its win
            // must not be taken for the new level's.
            if (gp->won) return;
            // Runs once per run, so the daily puzzle or the replay is only the first level played
            // and the game's own order follows. The daily puzzle wins when both are set.
            if (!planned_) {
                planned_ = true;
                if (playDaily) {
                    dm->PlayDaily(DailyPuzzle::Today());
                } else if (replayLevel >= 0) {
                    // Only a level won before: the current one would move the progress.
                    if (replayLevel >= dm->progressLevel() || !dm->ReplayLevel(replayLevel)) {
                        std::fprintf(stderr,
                                     "autoplay: level %d has not been won, so it cannot be played again\n",
                                     replayLevel + 1);
                        ++failures_;
                        return Finish();
                    }
                }
                waitFrames_ = 2;
                return;
            }
            // " again" starts with a space because it follows the number, as in "level 8 again".
            // The empty string selects the ordinary report after the win.
            what_ = dm->playKind() == DataManager::PlayKind::Daily    ? "daily puzzle"
                    : dm->playKind() == DataManager::PlayKind::Replay ? " again"
                                                                      : "";
            level_ = gp->level;
            pours_ = 0;
            startTime_ = Time::time;
            phase_ = Phase::Think;
            return;
        case Phase::Think: {
            // The win is tested before the time limit, so a level won at the last moment still
            // counts. The drops are noted now as a fallback for the panel's own amount.
            if (gp->won) {
                dropsAtWin_ =
                    WaterDropCollect::instance() ? WaterDropCollect::instance()->collectAmount() : 0;
                phase_ = Phase::WaitForPanel;
                return;
            }
            // Tested before the wait for a resting board, so a board that never settles still ends
            // the run.
            if (Time::time - startTime_ > levelTimeLimit) return Fail("took too long");
            if (!BoardAtRest() || gp->giver) return;
            // A promotion video over the board is closed first, as a player would.
            if (CrossPromotionManager* promo = CrossPromotionManager::instance())
                promo->_PressedCloseVideoMain();
            // The board is read afresh from the tubes before every pour rather than following a
            // stored plan, so each move fits what is really there.
            LevelSolver::Board board;
            for (Tube* t : gp->tubes) {
                LevelSolver::Tube slots{};
                for (int k = 0; k < 4; ++k) {
                    WaterLayer* w = t->waterLayers[k];
                    // A missing layer, or one whose target volume is below 1, is an empty slot
                    // (-1). Two layers of colour 2 followed by two empty ones give {2, 2, -1, -1}.
                    slots[k] = w && w->targetVolume >= 1 ? w->colorID : -1;
                }
                board.push_back(slots);
            }
            pending_ = solver_.NextMove(board);
            if (!pending_) return Fail("the solver found no way on");
            // The tutorial lets only its first tube be lifted: take the best pour out of tube 0 instead.
            if (gp->level == 0 && pending_->from != 0) pending_ = BestPourFrom(0, board);
            if (!pending_) return Fail("the tutorial's first tube has no way on");
            Tap(gp->tubes[pending_->from]);
            phase_ = Phase::TapReceiver;
            waitFrames_ = 1;
            return;
        }
        case Phase::TapReceiver:
            // The receiver is tapped only once the intended giver is up; otherwise that tap would
            // not complete the planned pour.
            if (gp->giver != gp->tubes[pending_->from]) return Fail("the giver was not lifted");
            Tap(gp->tubes[pending_->to]);
            ++pours_;
            phase_ = Phase::Think;
            waitFrames_ = 2;
            return;
        case Phase::WaitForPanel: {
            FinishPanel* panel = gp->finishPanel;
            Button* next = panel ? panel->nextBtn : nullptr;
            if (!next || !next->gameObject()->activeInHierarchy() || !next->IsInteractable()) return;
            // The next button grows in; tap once it has reached its size.
            if (RectTransform::Of(next->gameObject())->sizeDelta.x < 150) return;
            // This level is not in played_ yet, hence the + 1: with 3 levels to play, the third
            // arrives here with played_ at 2. A missing or hidden star row does not hold the run
            // up.
            if (played_ + 1 >= levelsToPlay && !screenshotPath.empty()) {
                // The picture shows the card at rest: every star landed.
                GameObject* starsObj = GameObject::Find("Stars");
                const StarRow* stars = starsObj ? starsObj->GetComponent<StarRow>() : nullptr;
                if (stars && starsObj->activeInHierarchy() && !stars->settled()) return;
            }
            // An ordinary level reports this amount when it is above 0 and the one noted at the
            // win otherwise: a panel showing 0 with 5 noted prints 5.
            const int drops = panel->collectAmount();
            // A level played again or the daily puzzle is told apart, with what its win paid (the
            // board's drops only when it paid at all), so reports of progress can tell them.
            if (*what_)
                std::printf("%s%s: %d pours, %d drops paid, %.1f s\n",
                            level_ < 0 ? "" : ("level " + std::to_string(level_ + 1)).c_str(), what_, pours_,
                            panel->collectAmount(), Time::time - startTime_);
            else
                std::printf("level %d: %d pours, %d drops, %.1f s\n", level_ + 1, pours_,
                            drops > 0 ? drops : dropsAtWin_, Time::time - startTime_);
            std::fflush(stdout);
            ++played_;
            if (played_ >= levelsToPlay && !screenshotPath.empty()) {
                App::RequestScreenshot(screenshotPath);
                // Leaves the next button untapped so the panel stays up for the picture; Done ends
                // the run once the wait is over.
                phase_ = Phase::Done;
                waitFrames_ = 1;  // the picture is taken when this frame draws
                return;
            }
            // The button's corners are already in screen pixels, so this tap skips the camera
            // conversion that a tube needs.
            const Vec2 px = ScreenCentre(next->gameObject());
            Input::QueuePointerDown(px);
            Input::QueuePointerUp(px);
            if (played_ >= levelsToPlay) return Finish();
            phase_ = Phase::WaitForLevel;
            waitFrames_ = 3;
            return;
        }
    }
}
