// Particle systems on the fixed clock: bursts, rate, duration and looping, stopping, time scale,
// motion and the fade drawn over a particle's life.
#include <cmath>

#include "EngineFixture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Screen.h"

namespace {
// Plays particle systems through simulated frames of 1/60 s and checks how many particles live,
// when emission ends, how they move and what they draw. A test takes a system from Make, changes
// the fields it is about, calls Play and then steps time with Frames. Counts can be worked out by
// hand because Make gives every particle the same lifetime.
class Particles : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The same seed before each test makes any random draw repeat from run to run.
        Random::Seed(3);
    }
    static ParticleSystem* Make(int burst, float rate, float duration, float life) {
        auto* ps = GameObject::Create("ps")->AddComponent<ParticleSystem>();
        ps->burstCount = burst;
        ps->rateOverTime = rate;
        ps->duration = duration;
        ps->startLifetime = {life, life};
        return ps;
    }
};
}  // namespace

TEST_F(Particles, BurstLivesItsLifetimeThenTheSystemStops) {
    ParticleSystem* ps = Make(12, 0, 0.2f, 0.5f);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 12);
    Frames(20);  // 0.33 s: all alive, no new ones (no rate), the cycle is over
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_FALSE(ps->isEmitting());
    // Playing outlasts emitting: the 0.2 s cycle is over, but particles with a 0.5 s life are
    // still in the air.
    EXPECT_TRUE(ps->isPlaying());
    Frames(11);  // 0.52 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, RateEmitsOverTheDurationOnlyUnlessLooping) {
    struct Case {
        bool looping;
        int framesRun;
        int expected;
        bool emitting;
    };
    // 60 per second for 0.5 s with particles living 10 s; looping adds a burst of 5 per cycle (at 0, 0.5
    // and 1 s within 80 frames).
    const Case cases[] = {
        {false, 15, 15, true}, {false, 30, 30, false}, {false, 90, 30, false}, {true, 80, 80 + 5 * 3, true}};
    for (const Case& c : cases) {
        World::Get().Reset();
        ParticleSystem* ps = Make(c.looping ? 5 : 0, 60, 0.5f, 10);
        ps->looping = c.looping;
        ps->Play();
        Frames(c.framesRun);
        // Nothing dies within 10 s, so the count is all that was emitted: 80 looping frames give
        // 60 * 80 / 60 = 80 plus three bursts of 5, or 95. The tolerance of one allows for a
        // particle falling just either side of a frame boundary.
        EXPECT_NEAR(ps->particleCount(), c.expected, 1)
            << "looping " << c.looping << " frames " << c.framesRun;
        EXPECT_EQ(ps->isEmitting(), c.emitting) << "frames " << c.framesRun;
    }
}

TEST_F(Particles, StopLetsParticlesDieOutOrClearsThem) {
    ParticleSystem* ps = Make(10, 30, 5, 1);
    ps->looping = true;
    ps->Play();
    Frames(30);
    const int before = ps->particleCount();
    // The burst of 10 plus 30 per second over half a second is about 25, none of them old enough
    // to die.
    EXPECT_GT(before, 20);
    ps->Stop();
    // After Stop the system no longer counts as playing, even with particles still alive.
    EXPECT_FALSE(ps->isPlaying());
    Frames(6);
    EXPECT_LE(ps->particleCount(), before);
    EXPECT_GT(ps->particleCount(), 0);
    // With the 6 frames before, 1.1 s have passed since Stop, longer than the 1 s life of even the
    // youngest particle.
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 0);

    ps->Play();
    EXPECT_EQ(ps->particleCount(), 10);
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    // Looping is still on, so this also shows that no later cycle starts a new burst.
    Frames(5);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, ScaledAndUnscaledTime) {
    ParticleSystem* scaled = Make(5, 0, 1, 0.5f);
    ParticleSystem* unscaled = Make(5, 0, 1, 0.5f);
    unscaled->useUnscaledTime = true;
    scaled->Play();
    unscaled->Play();
    Time::timeScale = 0;
    Frames(40);
    EXPECT_EQ(scaled->particleCount(), 5);
    EXPECT_EQ(unscaled->particleCount(), 0);
    // No life was used up while time stood still, so the full 0.5 s must pass now; 12 frames would
    // only just reach it.
    Time::timeScale = 2.5f;
    Frames(13);  // 0.54 s of game time
    EXPECT_EQ(scaled->particleCount(), 0);
}

TEST_F(Particles, MotionFollowsSpeedDirectionAndGravity) {
    ParticleSystem* ps = Make(8, 0, 1, 5);
    ps->transform().SetLocalPosition({1, 2, 0});
    ps->startSpeed = {3, 3};
    ps->direction = 0;
    ps->spread = 0;
    ps->gravity = {0, -10};
    ps->Play();
    Frames(30);
    // Each step adds gravity to the velocity before moving, so the fall is 10 / 3600 * (1 + ... +
    // 30), about 1.29, and y ends near 0.71 instead of 0.75.
    for (const auto& p : ps->particles()) {
        EXPECT_NEAR(p.position.x, 1 + 3 * 0.5f, 1e-3f);
        // Semi-implicit Euler over 30 steps: a little below the exact -1.25.
        EXPECT_NEAR(p.position.y, 2 - 0.5f * 10 * 0.25f, 0.1f);
        EXPECT_NEAR(p.velocity.y, -5, 1e-3f);
    }
    // The object's rotation turns the emission direction.
    World::Get().Reset();
    ParticleSystem* turned = Make(3, 0, 1, 5);
    turned->startSpeed = {2, 2};
    turned->direction = 0;
    turned->spread = 0;
    // Turned before Play, because the burst takes its velocity there and is read with no frame
    // run: (2, 0) becomes (0, 2).
    turned->transform().SetLocalRotation(90);
    turned->Play();
    for (const auto& p : turned->particles()) {
        EXPECT_NEAR(p.velocity.x, 0, 1e-4f);
        EXPECT_NEAR(p.velocity.y, 2, 1e-4f);
    }
}

TEST_F(Particles, DrawnQuadsShrinkAndFadeOverLife) {
    Screen::SetResolution(1080, 1920, false);
    auto* cam = GameObject::Create("camera")->AddComponent<Camera>();
    cam->orthographicSize = 9.6f;  // 100 px per unit
    ParticleSystem* ps = Make(1, 0, 1, 1);
    ps->startSpeed = {0, 0};
    ps->startSize = {0.4f, 0.4f};
    ps->endSize = 0;
    ps->colors = {Color(1, 0.5f, 0, 1)};
    ps->Play();
    Frames(30);  // half its life
    DrawList list;
    ps->Draw(list, cam->WorldToScreenMatrix());
    ASSERT_EQ(list.batches().size(), 1u);
    const auto& v = list.batches()[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].color.a, 0.5f, 0.02f);
    // Corners 0 and 2 are diagonal, so their x difference is the quad's width: 0.4 * 0.5 * 100.
    EXPECT_NEAR(v[2].pos.x - v[0].pos.x, 20, 1);  // 0.4 units shrunk to half: 20 px
    // Only alpha fades; the colour channels keep their starting values.
    EXPECT_EQ(v[0].color.g, 0.5f);
}
