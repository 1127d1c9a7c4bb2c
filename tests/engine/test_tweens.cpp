// Tweens on the fixed clock: easings, delay, time scales, shortest rotation, kill and callbacks.
#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/GameObject.h"

namespace {
using Tweens = EngineTest;
}

TEST_F(Tweens, EveryEasingHitsItsEndpointsAndAKnownMidpoint) {
    struct Case {
        Ease ease;
        float mid;
    };
    // Mids are the curves at 0.5: InQuad gives 0.5^2 = 0.25 and InQuart 0.5^4 = 0.0625. OutBack
    // overshoots, so its mid lies above 1 before it settles back.
    const Case cases[] = {{Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},      {Ease::OutQuad, 0.75f},
                          {Ease::InOutQuad, 0.5f},  {Ease::InQuart, 0.0625f},   {Ease::OutQuart, 0.9375f},
                          {Ease::InOutQuart, 0.5f}, {Ease::OutBack, 1.0876975f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Evaluate(c.ease, 0), 0, 1e-6);
        EXPECT_NEAR(Evaluate(c.ease, 1), 1, 1e-6);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.mid, 1e-5) << static_cast<int>(c.ease);
    }
    // Both InOut curves pass through 0.5 at the midpoint, as Linear does, so only an off-centre
    // sample tells them apart: 8 * 0.25^4 = 0.03125.
    EXPECT_NEAR(Evaluate(Ease::InOutQuart, 0.25f), 0.03125f, 1e-6);
}

TEST_F(Tweens, MoveReachesTargetAfterDurationAndCallsInOrder) {
    GameObject* go = GameObject::Create("g");
    std::vector<std::string> calls;
    Tween::Move(go, {6, 0, 0}, 0.5f)
        .SetEase(Ease::Linear)
        .OnStart([&] { calls.push_back("start"); })
        .OnUpdate([&] {
            // Runs of updates fold into one entry, so the expected list doesn't depend on the
            // frame count, while an update after "complete" would still show up as an extra entry.
            if (calls.empty() || calls.back() != "update") calls.push_back("update");
        })
        .OnComplete([&] { calls.push_back("complete"); });
    // A frame is 1/60 s, so 15 frames are 0.25 s, half the duration and half the distance.
    Frames(15);
    EXPECT_NEAR(go->transform().position().x, 3, 1e-4);
    Frames(15);
    EXPECT_FLOAT_EQ(go->transform().position().x, 6);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "update", "complete"}));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(Tweens, DelayAndUnscaledTime) {
    GameObject* scaled = GameObject::Create("s");
    GameObject* unscaled = GameObject::Create("u");
    Time::timeScale = 2;
    Tween::Move(scaled, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    // SetUpdate(true) puts this tween on real time, so the doubled time scale doesn't speed it up.
    Tween::Move(unscaled, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    Frames(3);  // 0.1 s of game time: the delay still holds
    EXPECT_FLOAT_EQ(scaled->transform().position().x, 0);
    Frames(12);  // 0.5 s game: delay done, 0.25 s into the move
    EXPECT_NEAR(scaled->transform().position().x, 0.5f, 1e-4);
    EXPECT_NEAR(unscaled->transform().position().x, 0.5f, 1e-4);  // 0.25 s real of 0.5
}

TEST_F(Tweens, RotationTakesTheShortestWayAcross180) {
    GameObject* go = GameObject::Create("r");
    go->transform().SetRotation(170);
    // -170 is the same angle as 190, which makes the short way +20 degrees and the long way -340.
    Tween::Rotate(go, -170, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    // Halfway the shortest way from 170 to 190 is 180, not 0.
    EXPECT_NEAR(go->transform().rotation(), 180, 1e-3);
    Frames(30);
    // The result is not wrapped back into -180..180: it reads 190, not -170.
    EXPECT_NEAR(go->transform().rotation(), 190, 1e-3);
}

TEST_F(Tweens, KillStopsWithoutCompletingAndKillAllStopsEverything) {
    GameObject* go = GameObject::Create("k");
    bool completed = false;
    Tweener t = Tween::Move(go, {1, 0, 0}, 0.5f).OnComplete([&] { completed = true; });
    Frames(5);
    // The position is sampled rather than computed, as no ease is set here and the expected value
    // would depend on the default one.
    const float x = go->transform().position().x;
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    // One second is twice the duration, so a tween that survived Kill would have completed by now.
    Frames(60);
    EXPECT_FLOAT_EQ(go->transform().position().x, x);
    EXPECT_FALSE(completed);

    int updates = 0;
    Tween::Scale(go, 2.0f, 1.0f).OnUpdate([&] { ++updates; });
    // Reuses the flag, which the checks above left false.
    Tween::Move(go, {9, 9, 0}, 1.0f).OnComplete([&] { completed = true; });
    Frames(2);
    Tween::KillAll();
    const int before = updates;
    Frames(90);
    EXPECT_EQ(updates, before);
    EXPECT_FALSE(completed);
}

TEST_F(Tweens, KillAllFromACompletionStopsTheOthersInTheSameStep) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    bool bDone = false;
    // Equal durations make both tweens due in the same step; the check relies on a's being stepped
    // first.
    Tween::Move(a, {1, 0, 0}, 0.1f).OnComplete([] { Tween::KillAll(); });
    Tween::Move(b, {1, 0, 0}, 0.1f).OnComplete([&] { bDone = true; });
    Frames(20);
    EXPECT_FALSE(bDone);
}

TEST_F(Tweens, DestroyedTargetEndsSilently) {
    GameObject* go = GameObject::Create("d");
    bool completed = false;
    Tween::Move(go, {1, 0, 0}, 0.2f).OnComplete([&] { completed = true; });
    Frames(2);
    GameObject::Destroy(go);
    Frames(30);
    EXPECT_FALSE(completed);
    // The tween must also leave the active list, not just skip its callback.
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(Tweens, FloatTweenOnAPlainNumber) {
    GameObject* owner = GameObject::Create("o");
    float value = 10;
    Tween::Float(
        owner, [&] { return value; }, [&](float v) { value = v; }, 20, 1.0f)
        .SetEase(Ease::InQuad);
    Frames(30);
    // Halfway, InQuad gives 0.25, so the value is 10 + 0.25 * (20 - 10) = 12.5.
    EXPECT_NEAR(value, 12.5f, 1e-3);
    Frames(30);
    EXPECT_FLOAT_EQ(value, 20);
}
