// The finished tube's cork, glint and chime, stepped every frame after the tube's own update. The cork
// follows the tube's water, not its flag: it is on exactly while the tube is complete and not busy, so a
// rewind or a pour out of the tube takes it off and a rewind that makes the tube whole again puts it
// back (quietly: only a completion by a pour chimes).
#include "tubes/TubeFinish.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "puzzle/TubeRules.h"
#include "tubes/Tube.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kGlintAlpha = 0.65f;
constexpr float kSparkleSize = 0.42f;
constexpr float kSquash = 0.16f;  // how much the cork flattens as it lands

void Play(const std::shared_ptr<AudioClip>& clip) {
    if (!clip) return;
    if (SoundManager* sound = SoundManager::instance()) sound->PlaySfx(clip, 0);
}
}  // namespace

bool TubeFinish::finishedNow() const {
    // Slots counts reserved slots as filled, so the busy test is what keeps the cork off until the
    // pour has ended.
    return tube && !tube->busy() && TubeRules::IsComplete(tube->Slots());
}

void TubeFinish::Celebrate() {
    // Enters the falling state at once. FillFinish calls down to here with the tube no longer
    // busy, so the next LateUpdate finds a fall under way and does not start a quiet one.
    startFall(true, kDropDelay);
    // CelebrateWin compares these times to find the tube completed last.
    _celebratedAt = Time::unscaledTime;
}

void TubeFinish::startFall(bool withChime, float delay) {
    _cork = CorkState::Falling;
    // The clock starts below zero, and the cork stays hidden until it reaches 0.
    _t = -delay;
    _chime = withChime;
    _hop = -1;
    placeCork(seatY + kDropHeight, 0, 0);
}

void TubeFinish::Shine(float delay, bool grand, bool hop) {
    // Below zero means that no glint is waiting, so a negative delay is raised to 0, which starts
    // the glint at the next step.
    _glintDelay = std::max(0.0f, delay);
    _grand = grand;
    _hopWithGlint = hop;
}

void TubeFinish::CelebrateWin(const std::vector<Tube*>& tubes) {
    std::vector<TubeFinish*> finished;
    TubeFinish* last = nullptr;
    for (Tube* t : tubes) {
        TubeFinish* f = t ? t->finish : nullptr;
        if (!f || !TubeRules::IsComplete(t->Slots())) continue;
        finished.push_back(f);
        // The latest completion gets the grand finish; on equal times the earlier tube in the list
        // keeps it.
        if (!last || f->_celebratedAt > last->_celebratedAt) last = f;
    }
    if (finished.empty()) return;
    // Ordered by resting place, so the shine travels from left to right.
    std::stable_sort(finished.begin(), finished.end(), [](const TubeFinish* a, const TubeFinish* b) {
        return a->tube->idlePos.x < b->tube->idlePos.x;
    });
    // With many finished tubes the step shrinks, so the last one still starts within kRippleSpan
    // of the first.
    const float step = std::min(kRippleStep, kRippleSpan / static_cast<float>(finished.size()));
    for (size_t i = 0; i < finished.size(); ++i)
        finished[i]->Shine(kRippleStart + step * static_cast<float>(i), finished[i] == last, true);
}

void TubeFinish::OnDisable() {
    // A tube going back to its pool forgets its moment.
    _cork = CorkState::Off;
    _chime = false;
    // -1 is the idle value of these clocks; 0 would start a glint or a hop.
    _glintDelay = _glintTime = _hop = -1;
    _grand = _hopWithGlint = false;
    _celebratedAt = -1;
    if (cork) cork->SetEnabled(false);
    if (glint) glint->SetEnabled(false);
    for (SpriteRenderer* s : sparkles)
        if (s) s->SetEnabled(false);
}

void TubeFinish::placeCork(float y, float alpha, float squash) {
    if (!cork) return;
    cork->gameObject()->transform().SetLocalPosition({0, y, 0});
    // Flattening also widens: a squash of 0.16 gives a width of about 1.1 and a height of 0.84.
    cork->gameObject()->transform().SetLocalScale({1 + squash * 0.6f, 1 - squash, 1});
    cork->color.a = std::clamp(alpha, 0.0f, 1.0f);
    const bool shown = alpha > 0;
    if (cork->enabled() != shown) cork->SetEnabled(shown);
}

void TubeFinish::LateUpdate() {
    // Unscaled time keeps cork and glint at their own speed when the game's time is scaled or
    // stopped.
    const float dt = std::max(0.0f, Time::unscaledDeltaTime);
    const bool finished = finishedNow();

    // This first switch only changes state to match the water; the second one moves the cork, so a
    // new state takes its first step in the same frame.
    switch (_cork) {
        case CorkState::Off:
            if (finished) startFall(false);
            break;
        case CorkState::Falling:
        case CorkState::Seated:
            if (!finished) {
                _cork = CorkState::Leaving;
                // The cork leaves from where it is now, which may be in the middle of its fall.
                _leaveFrom = cork ? cork->gameObject()->transform().localPosition().y : seatY;
                _t = 0;
            }
            break;
        case CorkState::Leaving:
            if (finished) startFall(false);
            break;
    }

    _t += dt;
    switch (_cork) {
        case CorkState::Off:
            break;
        case CorkState::Falling:
            if (_t < 0) {
                placeCork(seatY + kDropHeight, 0, 0);
            } else if (_t < kFallSeconds) {
                const float u = _t / kFallSeconds;
                // The squared time makes the fall speed up: half way through, three quarters of
                // the height are still left.
                placeCork(seatY + kDropHeight * (1 - u * u), std::min(1.0f, _t / 0.08f), 0);
            } else if (_t < kFallSeconds + kBounceSeconds) {
                const float u = (_t - kFallSeconds) / kBounceSeconds;
                // True only in the frame that crosses the landing time, so the clip sounds once.
                if (_chime && _t - dt < kFallSeconds) Play(corkClip);
                // 4u(1 - u) is 0 at both ends and 1 in the middle, so the bounce starts and ends
                // at the seat.
                placeCork(seatY + kBounceHeight * 4 * u * (1 - u), 1, kSquash * (1 - u) * (1 - u));
            } else {
                _cork = CorkState::Seated;
                placeCork(seatY, 1, 0);
                // A chimed landing is followed by one small glint, unless another, such as that of
                // a win, is already waiting or running.
                if (_chime && _glintDelay < 0 && _glintTime < 0) Shine(0, false, false);
                _chime = false;
            }
            break;
        case CorkState::Seated: {
            float y = seatY;
            if (_hop >= 0) {
                _hop += dt;
                const float u = _hop / kHopSeconds;
                if (u >= 1)
                    _hop = -1;
                else
                    y += kHopHeight * 4 * u * (1 - u);
            }
            placeCork(y, 1, 0);
            break;
        }
        case CorkState::Leaving: {
            const float u = std::min(1.0f, _t / kLeaveSeconds);
            // Rises and fades together; at the end the state goes to Off, from which a complete
            // tube can start a new fall.
            placeCork(_leaveFrom + kLeaveHeight * u, 1 - u, 0);
            if (u >= 1) {
                _cork = CorkState::Off;
                placeCork(seatY, 0, 0);
            }
            break;
        }
    }
    stepGlint(dt);
}

void TubeFinish::stepGlint(float dt) {
    if (_glintDelay >= 0) {
        _glintDelay -= dt;
        // The delay passes below zero once, and that step starts the glint.
        if (_glintDelay < 0) {
            _glintTime = 0;
            // Only a seated cork hops; one that is still falling or already leaving keeps its own
            // motion.
            if (_cork == CorkState::Seated && _hopWithGlint) _hop = 0;
            if (_grand) {
                if (burst) burst->Play();
                Play(finalClip);
            }
        }
    }
    if (_glintTime < 0) return;
    _glintTime += dt;
    const float u = _glintTime / kGlintSeconds;
    if (u >= 1) {
        _glintTime = -1;
        // Cleared so that the next glint has stars of normal size again.
        _grand = false;
        if (glint) glint->SetEnabled(false);
        for (SpriteRenderer* s : sparkles)
            if (s) s->SetEnabled(false);
        return;
    }
    // The band rises from the foot of the glass to its mouth, easing out, brightest half way.
    const float eased = 1 - (1 - u) * (1 - u);
    const float y = glassBottom + (glassTop - glassBottom) * eased;
    if (glint) {
        glint->gameObject()->transform().SetLocalPosition({0, y, 0});
        glint->color.a = kGlintAlpha * std::sin(u * kPi);
        if (!glint->enabled()) glint->SetEnabled(true);
    }
    // Each star flashes as the band passes its height.
    for (SpriteRenderer* s : sparkles) {
        if (!s) continue;
        const float at = s->gameObject()->transform().localPosition().y;
        // Full size at the star's own height, nothing from 0.9 away: at a distance of 0.45 it is
        // half, so 0.21, or about 0.29 in the grand finish.
        const float near = std::max(0.0f, 1 - std::fabs(y - at) / 0.9f);
        const float size = kSparkleSize * near * (_grand ? 1.4f : 1.0f);
        s->size = {size, size};
        s->gameObject()->transform().SetLocalRotation(_glintTime * 200.0f);
        const bool shown = size > 0.01f;
        if (s->enabled() != shown) s->SetEnabled(shown);
    }
}
