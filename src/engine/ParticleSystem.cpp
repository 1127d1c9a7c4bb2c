// Particle emission, integration and drawing.
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"

// An empty or reversed range gives `min` without using up a random draw.
float ParticleSystem::Range::Pick() const {
    return max > min ? Random::Range(min, max) : min;
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

// Particles already in flight are kept; only the cycle clock and the fractional emission carry
// start again.
void ParticleSystem::Play() {
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

// Whatever exceeds maxParticles is dropped, not held back for later.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) SpawnOne();
}

void ParticleSystem::SpawnOne() {
    Particle p;
    const Vec2 origin = transform().position().xy();
    Vec2 offset{0, 0};
    if (shapeRadius > 0) {
        const float a = Random::Range(0.0f, 360.0f) * kDeg2Rad;
        // The square root spreads spawns evenly over the disc's area; a plain random radius would
        // crowd the centre. A draw of 0.25 gives half the radius, which encloses a quarter of the
        // area.
        const float r = shapeRadius * std::sqrt(Random::value());
        offset = {std::cos(a) * r, std::sin(a) * r};
    }
    p.position = origin + offset;
    // Half the spread falls on each side: direction 90 with spread 60 gives 60 to 120 degrees,
    // before the object's own rotation.
    const float angle = (direction + transform().rotation() + Random::Range(-0.5f, 0.5f) * spread) * kDeg2Rad;
    const float speed = startSpeed.Pick();
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    // Kept above zero because Draw divides age by lifetime.
    p.lifetime = std::max(startLifetime.Pick(), 1e-3f);
    p.startSize = startSize.Pick();
    p.rotation = startRotation.Pick();
    p.angularVelocity = angularVelocity.Pick();
    p.color = colors.empty() ? Color::White() : colors[Random::Range(0, static_cast<int>(colors.size()))];
    particles_.push_back(p);
}

// Runs on after Stop while particles remain, so they can finish their lives.
void ParticleSystem::Update() {
    if (!IsAlive()) return;
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

// Existing particles move before new ones are emitted, so a newborn is first drawn at age 0 at its
// spawn point.
void ParticleSystem::Simulate(float dt) {
    if (dt < 0) return;
    // Age and move; dead particles are swapped out (order within a system does not matter on screen).
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes this place and `i` stays put, because the one moved in has
            // not been stepped yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position, so this step's gravity and drag already affect the
        // move.
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position = p.position + p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    if (emitting_) {
        cycleTime_ += dt;
        // A one-shot cycle emits by rate only up to its end; a looping one carries on into the next.
        float emitTime = dt;
        // Takes off the part of the step past the end: with duration 1, a 0.1 step reaching 1.05
        // emits for 0.05.
        if (!looping && cycleTime_ > duration) emitTime = std::max(0.0f, dt - (cycleTime_ - duration));
        // The carry keeps fractions of a particle between steps. At 25 per second and 0.02 s
        // steps, 0.5 builds up each time and one particle appears every second step.
        rateCarry_ += rateOverTime * emitTime;
        const int due = static_cast<int>(rateCarry_);
        rateCarry_ -= static_cast<float>(due);
        Emit(due);
        if (cycleTime_ >= duration) {
            if (looping && duration > 0) {
                // Keeps the overshoot (1.05 becomes 0.05 for a duration of 1) so that loops do not
                // drift, then fires the new cycle's burst.
                cycleTime_ = std::fmod(cycleTime_, duration);
                Emit(burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    // After emission ends, the system counts as playing until its last particle dies.
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Draw(DrawList& list, const Affine2& worldToScreen) const {
    if (particles_.empty()) return;
    // Reused between calls to save allocations and shared by all systems, so Draw must not run on
    // two threads at once.
    static std::vector<DrawVertex> verts;
    static std::vector<int> idx;
    verts.clear();
    idx.clear();
    // The square root of the determinant's size is the average scale, turning world sizes into
    // screen sizes whatever the rotation or mirroring.
    const float ppu =
        std::sqrt(std::fabs(worldToScreen.a * worldToScreen.d - worldToScreen.b * worldToScreen.c));
    for (const Particle& p : particles_) {
        const float t = p.age / p.lifetime;
        // Half the side of the quad: size 0.2, endSize 0.5, halfway through life at 100 pixels per
        // unit gives 7.5.
        const float half = 0.5f * p.startSize * mathf::Lerp(1.0f, endSize, t) * ppu;
        Color c = p.color;
        if (fadeOut) c.a *= 1.0f - t;
        if (half <= 0 || c.a <= 0) continue;
        const Vec2 centre = worldToScreen.Apply(p.position);
        // Screen y points down, so a counter-clockwise world spin is clockwise here.
        const float r = -p.rotation * kDeg2Rad;
        const Vec2 ax{std::cos(r) * half, std::sin(r) * half};
        // `ax` turned by a quarter, so the corners centre ± ax ± ay form a rotated square.
        const Vec2 ay{-ax.y, ax.x};
        const int base = static_cast<int>(verts.size());
        verts.push_back({centre - ax - ay, c, {0, 0}});
        verts.push_back({centre + ax - ay, c, {1, 0}});
        verts.push_back({centre + ax + ay, c, {1, 1}});
        verts.push_back({centre - ax + ay, c, {0, 1}});
        // Two triangles sharing the diagonal from the first corner to the third.
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (verts.empty()) return;
    static const std::shared_ptr<Texture> kNoTexture;
    // A texture with no width counts as none, and the quads are then drawn solid.
    const auto& texture = sprite.texture && sprite.texture->width() > 0 ? sprite.texture : kNoTexture;
    list.Add(texture, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
}
