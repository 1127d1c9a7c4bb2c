// Routines and delayed calls on the fixed clock.
#include <vector>

#include "EngineFixture.h"
#include "engine/GameObject.h"

namespace {
struct Host : Component {};
using Routines = EngineTest;

Host* MakeHost() {
    return GameObject::Create("host")->AddComponent<Host>();
}

Routine Steps(std::vector<int>& marks) {
    marks.push_back(Time::frameCount);
    co_await NextFrame();
    marks.push_back(Time::frameCount);
    co_await NextFrame();
    marks.push_back(Time::frameCount);
}

Routine WaitThenMark(float seconds, bool realtime, int& frameDone) {
    if (realtime)
        co_await WaitRealtime(seconds);
    else
        co_await Wait(seconds);
    frameDone = Time::frameCount;
}
}  // namespace

TEST_F(Routines, RunSynchronouslyToFirstWaitThenOncePerFrame) {
    Host* h = MakeHost();
    std::vector<int> marks;
    h->StartCoroutine(Steps(marks));
    EXPECT_EQ(marks, std::vector<int>{0});
    Frames(3);
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(World::Get().routineCount(), 0u);
}

TEST_F(Routines, WaitsUseScaledOrRealTime) {
    struct Case {
        float timeScale;
        bool realtime;
        int expectedFrame;
    };
    // 0.5 s is 30 frames of 1/60 s; at time scale 2.5 game time runs 2.5x faster (12 frames).
    const Case cases[] = {{1, false, 30}, {2.5f, false, 12}, {2.5f, true, 30}, {0.5f, false, 60}};
    for (const auto& c : cases) {
        SetUp();
        Time::timeScale = c.timeScale;
        int done = -1;
        MakeHost()->StartCoroutine(WaitThenMark(0.5f, c.realtime, done));
        Frames(c.expectedFrame - 1);
        EXPECT_EQ(done, -1) << "scale " << c.timeScale;
        Frames(1);
        EXPECT_EQ(done, c.expectedFrame) << "scale " << c.timeScale << " realtime " << c.realtime;
    }
}

TEST_F(Routines, WaitUntilChecksEveryFrame) {
    bool flag = false;
    int done = -1;
    auto body = [](bool& f, int& d) -> Routine {
        co_await WaitUntil([&f] { return f; });
        d = Time::frameCount;
    };
    MakeHost()->StartCoroutine(body(flag, done));
    Frames(5);
    EXPECT_EQ(done, -1);
    flag = true;
    Frames(1);
    EXPECT_EQ(done, 6);
}

TEST_F(Routines, DeactivationStopsRoutinesWithoutResuming) {
    Host* h = MakeHost();
    std::vector<int> marks;
    h->StartCoroutine(Steps(marks));
    h->gameObject()->SetActive(false);
    Frames(3);
    EXPECT_EQ(marks, std::vector<int>{0});
    EXPECT_EQ(World::Get().routineCount(), 0u);
    h->gameObject()->SetActive(true);
    Frames(3);
    EXPECT_EQ(marks, std::vector<int>{0});
}

TEST_F(Routines, StopCoroutineFromInsideItself) {
    Host* h = MakeHost();
    int after = 0;
    RoutineId id = 0;
    auto body = [](Host* host, RoutineId& self, int& a) -> Routine {
        co_await NextFrame();
        host->StopCoroutine(self);
        co_await NextFrame();
        ++a;
    };
    id = h->StartCoroutine(body(h, id, after));
    Frames(4);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(World::Get().routineCount(), 0u);
}

TEST_F(Routines, DestroyedOwnerEndsItsRoutines) {
    Host* h = MakeHost();
    std::vector<int> marks;
    h->StartCoroutine(Steps(marks));
    GameObject::Destroy(h->gameObject());
    Frames(3);
    EXPECT_EQ(marks, std::vector<int>{0});
}

TEST_F(Routines, DelayedCallsUseGameTime) {
    Host* h = MakeHost();
    int firedAt = -1;
    Time::timeScale = 2;
    h->Invoke([&] { firedAt = Time::frameCount; }, 1.0f);  // 1 s of game time = 30 frames at 2x
    Frames(29);
    EXPECT_EQ(firedAt, -1);
    Frames(1);
    EXPECT_EQ(firedAt, 30);
    int never = 0;
    h->Invoke([&] { ++never; }, 0.1f);
    GameObject::Destroy(h->gameObject());
    Frames(20);
    EXPECT_EQ(never, 0);
}

TEST_F(Routines, FrameDeltaIsCappedAndScaled) {
    Time::fixedClock = false;
    World::Get().Step(2.0);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.0f / 3.0f);
    Time::timeScale = 2.5f;
    World::Get().Step(0.01);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.025f);
}
