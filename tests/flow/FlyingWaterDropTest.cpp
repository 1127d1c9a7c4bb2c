// One drop's flight: rise and growth on real time with their curves, the fall to the counter on game
// time, a drop hidden in flight that never arrives, and a flight stopped by a level load.
#include "FlowFixture.h"
#include "currency/FlyingWaterDrop.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace {

class FlyingWaterDropTest : public FlowTest {
protected:
    FlyingWaterDrop* Make() {
        FlyingWaterDrop* d = nullptr;
        harness->Build([&] {
            auto* obj = GameObject::Create("Drop");
            d = obj->AddComponent<FlyingWaterDrop>();
            obj->SetActive(false);
        });
        return d;
    }
    // Frames until the drop has called back (at most `limit`).
    int FramesToArrival(int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (arrived > 0) return i;
        }
        return -1;
    }
    const Vec2 from{1.0f, -2.0f};
    const Vec2 to{-3.0f, 7.5f};
    int arrived = 0;
};

TEST_F(FlyingWaterDropTest, RisesAndGrowsFlatThenArrivesAfterPointNineSeconds) {
    FlyingWaterDrop* drop = Make();
    drop->SetJourney(from, to, [&] { ++arrived; });
    GameObject* obj = drop->gameObject();
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(obj->transform().position(), (Vec3{1.0f, -2.0f, 0}));
    EXPECT_EQ(obj->transform().localScale(), (Vec3{0, 0, 0}));

    Frames(18);  // 0.3 s: grown, risen, not yet on its way
    EXPECT_FLOAT_EQ(obj->transform().position().y, -1.5f);
    EXPECT_FLOAT_EQ(obj->transform().position().x, 1.0f);
    EXPECT_EQ(obj->transform().localScale(), (Vec3{1, 1, 0}));

    // 0.6 s of game time more (and the frame the fall starts in).
    EXPECT_EQ(FramesToArrival(60), 36);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(obj->transform().position(), (Vec3{to.x, to.y, 0}));
    EXPECT_FALSE(obj->activeSelf());
    Frames(30);
    EXPECT_EQ(arrived, 1);
}

TEST_F(FlyingWaterDropTest, RiseAndGrowthOvershootThenTheFallSpeedsUp) {
    FlyingWaterDrop* drop = Make();
    drop->SetJourney(from, to, [&] { ++arrived; });
    GameObject* obj = drop->gameObject();
    struct Sample {
        int frame;  // frames since the launch
        float y, scale;
    } rising[] = {
        {6, from.y + 0.5f * Evaluate(Ease::OutBack, 0.1f / 0.25f), Evaluate(Ease::OutBack, 0.1f / 0.3f)},
        {12, from.y + 0.5f * Evaluate(Ease::OutBack, 0.2f / 0.25f), Evaluate(Ease::OutBack, 0.2f / 0.3f)},
    };
    int at = 0;
    for (const Sample& s : rising) {
        Frames(s.frame - at);
        at = s.frame;
        EXPECT_NEAR(obj->transform().position().y, s.y, 1e-4f) << s.frame;
        EXPECT_NEAR(obj->transform().localScale().x, s.scale, 1e-4f) << s.frame;
        EXPECT_NEAR(obj->transform().localScale().y, s.scale, 1e-4f) << s.frame;
        EXPECT_EQ(obj->transform().localScale().z, 0.0f) << s.frame;
    }
    Frames(18 - at);  // grown: the fall starts with the next frame
    const Vec2 start{from.x, from.y + 0.5f};
    for (int k : {9, 18, 27}) {
        Frames(9);
        const float t = Evaluate(Ease::InQuart, static_cast<float>(k) / 36.0f);
        EXPECT_NEAR(obj->transform().position().x, start.x + (to.x - start.x) * t, 1e-3f) << k;
        EXPECT_NEAR(obj->transform().position().y, start.y + (to.y - start.y) * t, 1e-3f) << k;
    }
    EXPECT_EQ(arrived, 0);
}

TEST_F(FlyingWaterDropTest, FlightStoppedByALevelLoadLeavesNoDropHanging) {
    for (int stopAt : {5, 25}) {  // while growing, while falling
        arrived = 0;
        FlyingWaterDrop* drop = Make();
        drop->SetJourney(from, to, [&] { ++arrived; });
        Frames(stopAt);
        Tween::KillAll();  // what every level load does
        Frames(1);
        EXPECT_FALSE(drop->gameObject()->activeSelf())
            << "back in the pool, not frozen in mid-air; " << stopAt;
        Frames(90);
        EXPECT_EQ(arrived, 0) << stopAt;
        // The pooled drop flies again as new.
        drop->SetJourney(from, to, [&] { ++arrived; });
        Frames(60);
        EXPECT_EQ(arrived, 1) << stopAt;
    }
}

TEST_F(FlyingWaterDropTest, RiseAndGrowthIgnoreTheTimeScaleButTheFallDoesNot) {
    FlyingWaterDrop* drop = Make();
    Time::timeScale = 2.5f;
    drop->SetJourney(from, to, [&] { ++arrived; });
    GameObject* obj = drop->gameObject();

    Frames(14);  // under 0.25 s of real time: still rising
    EXPECT_TRUE(drop->tweener.IsActive());
    Frames(2);
    EXPECT_FALSE(drop->tweener.IsActive());
    EXPECT_FLOAT_EQ(obj->transform().position().y, -1.5f);
    EXPECT_FLOAT_EQ(obj->transform().position().x, 1.0f);  // growing: the fall waits for it
    Frames(2);                                             // 0.3 s real: grown
    EXPECT_EQ(obj->transform().localScale(), (Vec3{1, 1, 0}));

    // 0.6 s of game time at 2.5x is 0.24 s of real time: 15 frames.
    EXPECT_EQ(FramesToArrival(60), 15);
}

TEST_F(FlyingWaterDropTest, HiddenInFlightNeverArrives) {
    for (int hideAt : {5, 25}) {  // while growing, while falling
        arrived = 0;
        FlyingWaterDrop* drop = Make();
        drop->SetJourney(from, to, [&] { ++arrived; });
        Frames(hideAt);
        const Vec3 where = drop->transform().position();
        drop->gameObject()->SetActive(false);
        EXPECT_FALSE(drop->tweener.IsActive());
        EXPECT_FALSE(drop->tweener1.IsActive());
        drop->gameObject()->SetActive(true);  // shown again by hand: nothing resumes
        Frames(90);
        EXPECT_EQ(arrived, 0) << hideAt;
        EXPECT_EQ(drop->transform().position(), where) << hideAt;
    }
}

}  // namespace
