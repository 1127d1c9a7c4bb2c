// The first level's guide: a breadth-first search over the tube rule for the shortest ways to the win,
// the taps it lets through, and the hand and hint line that show the next step.
#include "play/TutorialGuide.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "play/GamePlay.h"
#include "tubes/Tube.h"
#include "puzzle/TubeRules.h"

namespace {
constexpr const char* kPourHint = "Click to Pour Water";

bool Won(const TutorialGuide::Board& board) {
    for (const auto& t : board)
        if (!TubeRules::IsEmpty(t.data()) && !TubeRules::IsComplete(t)) return false;
    return true;
}

int IndexOf(const GamePlay& play, const Tube* tube) {
    const auto it = std::find(play.tubes.begin(), play.tubes.end(), tube);
    return it == play.tubes.end() ? -1 : static_cast<int>(it - play.tubes.begin());
}
}  // namespace

// ---- the way to the win ----------------------------------------------------------------------

std::vector<TutorialGuide::Step> TutorialGuide::ShortestFirstSteps(const Board& start) {
    if (start.empty() || Won(start)) return {};
    const int n = static_cast<int>(start.size());
    // Each board remembers the first steps that reach it by a shortest way; the first won layer decides.
    std::map<Board, std::vector<Step>> firstOf;
    std::map<Board, int> depthOf;
    std::deque<Board> queue;
    depthOf[start] = 0;
    queue.push_back(start);
    int wonDepth = -1;
    std::vector<Step> answer;
    while (!queue.empty()) {
        const Board board = queue.front();
        queue.pop_front();
        const int depth = depthOf[board];
        if (wonDepth >= 0 && depth >= wonDepth) break;
        for (int g = 0; g < n; ++g) {
            for (int r = 0; r < n; ++r) {
                if (g == r) continue;
                Board next = board;
                const int amount = TubeRules::Pour(next[g], next[r]);
                if (amount < 1) continue;
                const std::vector<Step> firsts =
                    depth == 0 ? std::vector<Step>{{g, r, amount}} : firstOf[board];
                auto [it, fresh] = depthOf.try_emplace(next, depth + 1);
                if (!fresh && it->second != depth + 1) continue;  // reached sooner another way
                std::vector<Step>& known = firstOf[next];
                for (const Step& s : firsts)
                    if (std::find(known.begin(), known.end(), s) == known.end()) known.push_back(s);
                if (Won(next)) {
                    wonDepth = depth + 1;
                    for (const Step& s : firsts)
                        if (std::find(answer.begin(), answer.end(), s) == answer.end()) answer.push_back(s);
                    continue;
                }
                if (fresh) {
                    if (static_cast<int>(depthOf.size()) > kMostStates) return {};
                    queue.push_back(std::move(next));
                }
            }
        }
    }
    return answer;
}

TutorialGuide::Board TutorialGuide::LandedBoard(const GamePlay& play) {
    // The session's board already counts every pour in flight as landed.
    return play.session->board().tubes();
}

void TutorialGuide::plan(const GamePlay& play) {
    Board board = LandedBoard(play);
    if (_planned && board == _board) return;
    _board = std::move(board);
    _steps = ShortestFirstSteps(_board);
    _planned = true;
}

TutorialGuide::Step TutorialGuide::Preferred(const std::vector<Step>& steps, int giver) {
    Step best;
    for (const Step& s : steps) {
        if (giver >= 0 && s.giver != giver) continue;
        if (best.giver < 0 ||
            std::tie(s.amount, s.giver, s.receiver) < std::tie(best.amount, best.giver, best.receiver))
            best = s;
    }
    return best;
}

// ---- taps ------------------------------------------------------------------------------------

void TutorialGuide::Reset() {
    _planned = false;
    _steps.clear();
    _board.clear();
    _pointedAt = -1;
    _pulse = 0;
    _hold = 0;
    _handPlaced = false;
}

bool TutorialGuide::AllowsLift(const GamePlay& play, int k) {
    plan(play);
    if (_steps.empty()) return !Won(_board) || _board.empty();
    return std::any_of(_steps.begin(), _steps.end(), [k](const Step& s) { return s.giver == k; });
}

bool TutorialGuide::AllowsPour(const GamePlay& play, int giverK, int k) {
    plan(play);
    if (_steps.empty()) return true;
    // A lifted tube with no shortest step of its own (lifted before the guide knew better) may pour anywhere.
    if (std::none_of(_steps.begin(), _steps.end(), [giverK](const Step& s) { return s.giver == giverK; }))
        return true;
    return std::any_of(_steps.begin(), _steps.end(),
                       [giverK, k](const Step& s) { return s.giver == giverK && s.receiver == k; });
}

void TutorialGuide::Refused(GamePlay& play, int k) {
    _pulse = kPulseSeconds;
    if (k >= 0 && k < static_cast<int>(play.tubes.size()) && play.tubes[k]) {
        // The hand starts under the tube that was tapped and moves over to the one it should have been.
        _handAt = play.tubes[k]->idlePos - Vec2{0, kBelowTube};
        _handPlaced = true;
        _hold = kHoldSeconds;
        if (play.hand) play.hand->transform().SetPosition({_handAt.x, _handAt.y, 0});
    }
    Follow(play, 0);
}

// ---- the hand --------------------------------------------------------------------------------

void TutorialGuide::Follow(GamePlay& play, float dt) {
    plan(play);
    const int giverK = play.giver ? IndexOf(play, play.giver) : -1;
    int target = -1;
    if (!play.won && !_steps.empty()) {
        if (giverK >= 0) {
            // A lifted tube that starts no shortest way (lifted by the hint) may pour anywhere: no pointing.
            target = Preferred(_steps, giverK).receiver;
        } else {
            target = Preferred(_steps, -1).giver;
        }
    }
    if (target >= static_cast<int>(play.tubes.size()) || (target >= 0 && !play.tubes[target])) target = -1;
    _pointedAt = target;

    const bool pouringNext = target >= 0 && giverK >= 0 && target != giverK;
    if (play.tutorialText) {
        play.tutorialText->text = kPourHint;
        if (play.tutorialText->gameObject()->activeSelf() != pouringNext)
            play.tutorialText->gameObject()->SetActive(pouringNext);
    }
    if (!play.hand) return;
    if (target < 0) {
        if (play.hand->activeSelf()) play.hand->SetActive(false);
        _handPlaced = false;
        _pulse = 0;
        play.hand->transform().SetLocalScale({1, 1, 1});
        return;
    }
    const Vec2 goal = play.tubes[target]->idlePos - Vec2{0, kBelowTube};
    if (!_handPlaced || !play.hand->activeSelf()) {
        _handAt = goal;
        _handPlaced = true;
    } else if (_hold > 0) {
        _hold -= std::max(0.0f, dt);
    } else {
        const float keep = std::exp(-kGlideRate * std::max(0.0f, dt));
        _handAt = goal + (_handAt - goal) * keep;
        if (Vec2::Distance(_handAt, goal) < 1e-3f) _handAt = goal;
    }
    play.hand->transform().SetPosition({_handAt.x, _handAt.y, 0});
    if (!play.hand->activeSelf()) play.hand->SetActive(true);

    _pulse = std::max(0.0f, _pulse - std::max(0.0f, dt));
    // Two quick beats while the pulse lasts.
    const float u = _pulse > 0 ? 1.0f - _pulse / kPulseSeconds : 1.0f;
    const float beat = _pulse > 0 ? std::fabs(std::sin(u * 6.2831853f)) : 0.0f;
    const float scale = 1.0f + (kPulseScale - 1.0f) * beat;
    play.hand->transform().SetLocalScale({scale, scale, 1});
}
