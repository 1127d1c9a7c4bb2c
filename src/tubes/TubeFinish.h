// What a finished tube gives back beyond its drops: a cork drops onto it and stays while the tube is
// finished, a glint runs up the glass, and a chime sounds as the cork seats. When the level's last tube
// is done, every finished tube shines in turn and the last one bursts, before the level-complete panel.
#pragma once
#include <memory>
#include <vector>

#include "engine/Component.h"

class AudioClip;
class ParticleSystem;
class SpriteRenderer;
class Tube;

class TubeFinish : public Component {
public:
    // ---- design time ----
    Tube* tube = nullptr;
    SpriteRenderer* cork = nullptr;              // a child of the tube: turns and moves with it
    SpriteRenderer* glint = nullptr;             // the band of light, clipped to the inside of the glass
    std::vector<SpriteRenderer*> sparkles;       // stars on the glass that flash as the glint passes them
    ParticleSystem* burst = nullptr;             // the last tube's bigger moment
    std::shared_ptr<AudioClip> corkClip;         // as the cork seats after a completion
    std::shared_ptr<AudioClip> finalClip;        // once, when the level's last tube shines
    float seatY = 0.52f;                         // the cork's seat in the tube's frame (the mouth)
    float glassBottom = -4.2f, glassTop = 0.6f;  // where the glint runs, in the tube's frame

    // Timings in seconds of unscaled time (the moment keeps its pace when pours are hurried).
    // A completion's cork waits a moment: the tube that poured is still over the mouth, starting back.
    static constexpr float kDropDelay = 0.2f;
    static constexpr float kDropHeight = 1.3f;
    static constexpr float kFallSeconds = 0.28f;
    static constexpr float kBounceHeight = 0.09f;
    static constexpr float kBounceSeconds = 0.16f;
    static constexpr float kLeaveSeconds = 0.22f;
    static constexpr float kLeaveHeight = 0.8f;
    static constexpr float kGlintSeconds = 0.5f;
    static constexpr float kHopHeight = 0.22f;
    static constexpr float kHopSeconds = 0.3f;
    // The win's ripple starts once the last cork has seated and runs over the tubes left to right.
    static constexpr float kRippleStart = kDropDelay + kFallSeconds + kBounceSeconds + 0.04f;
    static constexpr float kRippleStep = 0.09f;
    static constexpr float kRippleSpan = 0.6f;  // the longest ripple, so the panel follows a settled board

    // The tube has just become complete: the cork drops with its chime and the glint follows.
    void Celebrate();
    // The level is won: every finished tube of `tubes` shines in turn, left to right; the one that was
    // completed last also bursts and sounds the final chime.
    static void CelebrateWin(const std::vector<Tube*>& tubes);
    // A glint after `delay` seconds; `hop` makes the cork jump with it, `grand` adds the burst and the
    // final chime.
    void Shine(float delay, bool grand, bool hop);

    // The cork is on the tube or on its way down onto it.
    bool corked() const { return _cork == CorkState::Falling || _cork == CorkState::Seated; }
    bool seated() const { return _cork == CorkState::Seated; }
    bool shining() const { return _glintTime >= 0; }

    void LateUpdate() override;
    void OnDisable() override;

private:
    enum class CorkState { Off, Falling, Seated, Leaving };
    bool finishedNow() const;
    void startFall(bool withChime, float delay = 0);
    void placeCork(float y, float alpha, float squash);
    void stepGlint(float dt);
    CorkState _cork = CorkState::Off;
    float _t = 0;                // seconds into the cork's current move
    bool _chime = false;         // the falling cork chimes and is followed by a glint when it seats
    float _leaveFrom = 0;        // the cork's height when it started to leave
    float _glintDelay = -1;      // seconds until a glint starts (-1: none waiting)
    float _glintTime = -1;       // seconds into the running glint (-1: none)
    bool _grand = false;         // the waiting or running glint is the win's last tube
    bool _hopWithGlint = false;  // the cork jumps when the waiting glint starts (the win's ripple)
    float _hop = -1;             // seconds into the cork's hop (-1: none)
    double _celebratedAt = -1;   // unscaled time of the latest completion, to find the level's last
};
