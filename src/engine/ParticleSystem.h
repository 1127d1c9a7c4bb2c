// ParticleSystem: simple CPU particles in world space (victory confetti, completion sparkles). Bursts
// and/or a steady rate over a duration, optionally looping; each particle has a random lifetime, speed,
// direction within a spread, size, colour from a list and spin, falls with gravity, grows or shrinks
// and fades out over its life. Drawn as quads at `sortingOrder`; random draws come from Random.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/DrawList.h"
#include "engine/Math.h"
#include "engine/Texture.h"

class ParticleSystem : public Component {
public:
    struct Range {
        float min = 0, max = 0;
        float Pick() const;
    };
    struct Particle {
        Vec2 position, velocity;
        float age = 0, lifetime = 1;
        float startSize = 0.1f;
        float rotation = 0, angularVelocity = 0;  // degrees, degrees per second
        Color color;
    };

    // Emission.
    float duration = 1.0f;  // seconds of one cycle
    bool looping = false;
    bool playOnAwake = false;
    int burstCount = 20;      // particles at the start of every cycle
    float rateOverTime = 0;   // particles per second during a cycle
    int maxParticles = 1000;  // emission stops at this many live particles
    float shapeRadius = 0;    // spawn inside a circle of this radius around the object (world units)
    // Motion.
    Range startLifetime{0.8f, 1.2f};
    Range startSpeed{2, 4};  // world units per second
    float direction = 90;    // degrees from +x, added to the object's world rotation
    float spread = 360;      // full cone angle in degrees around `direction`
    Vec2 gravity{0, 0};      // world units per second squared
    float drag = 0;          // fraction of the speed lost per second
    // Look.
    Range startSize{0.1f, 0.2f};                // world units
    float endSize = 1;                          // size multiplier at the end of life (linear over life)
    std::vector<Color> colors{Color::White()};  // one picked at random per particle
    bool fadeOut = true;                        // alpha falls to 0 over the life
    Range startRotation{0, 0};
    Range angularVelocity{0, 0};
    Sprite sprite;  // empty: solid quads
    int sortingOrder = 0;
    bool useUnscaledTime = false;

    // Starts a cycle (a burst now, then the rate); restarts when already playing.
    void Play();
    // Stops emitting; live particles die out, or vanish at once with `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles now, playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Advances the simulation by `dt` seconds (Update does this with the frame's delta).
    void Simulate(float dt);
    void Draw(DrawList& list, const Affine2& worldToScreen) const;

    void Awake() override;
    void Update() override;

private:
    void SpawnOne();
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0;
};
