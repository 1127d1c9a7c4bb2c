// The pour as a player sees it, on the fixed clock: side and tilt, the tilt about a fixed lip, its
// length per slot, the stream, concurrent pours into one receiver, the wave and the return.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BoardFixture.h"
#include "engine/Prefs.h"
#include "engine/SortingGroup.h"
#include "engine/SpriteRenderer.h"
#include "scenes/TubeStyles.h"

namespace {
constexpr int R = 0, B = 1;

// Signed tilt in degrees, negative for clockwise.
float SignedTilt(const Tube* t) {
    const float z = t->transform().rotation();
    return z > 180 ? z - 360 : z;
}

struct TiltRecord {
    int frames = 0;
    float maxLipDrift = 0;
    float startTilt = 0, endTilt = 0;
};

// Steps until the giver's stream has come and gone, measuring the tilt phase.
TiltRecord WatchTilt(SceneHarness& h, Tube* giver) {
    TiltRecord r;
    bool seen = false;
    Vec2 lip{};
    for (int i = 0; i < 600; ++i) {
        h.Frames(1);
        const bool streaming = giver->waterLine->enabled();
        if (streaming && !seen) {
            seen = true;
            lip = giver->top->transform().position().xy();
            r.startTilt = SignedTilt(giver);
        }
        if (seen && !streaming) {
            r.endTilt = SignedTilt(giver);  // the tilt reached when the pour ended
            break;
        }
        if (streaming) {
            ++r.frames;
            r.maxLipDrift =
                std::max(r.maxLipDrift, Vec2::Distance(lip, giver->top->transform().position().xy()));
        }
    }
    return r;
}
}  // namespace

TEST_F(BoardTest, TiltLastsOneFillTimePerSlotAboutAFixedLip) {
    struct Case {
        const char* name;
        Slots giver;
        int amount;
        bool sound;
    } cases[] = {
        {"one slot", {_, _, _, R}, 1, true},
        {"three slots", {_, R, R, R}, 3, true},
        {"two slots, effects off", {_, _, B, B}, 2, false},
    };
    for (const Case& c : cases) {
        Prefs::SetInt("sfx", c.sound ? 0 : 2020);
        Load({c.giver, {_, _, _, _}, {B, B, B, B}});
        Tube* giver = tube(0);
        giver->GetCurrentStatus();
        const int empty = giver->empty;
        Tap(0);
        h.Seconds(0.3f);
        Tap(1);
        const TiltRecord r = WatchTilt(h, giver);
        // The stream shows from the first frame of the tilt until the return begins.
        EXPECT_NEAR(r.frames / 60.0f, 0.45f * c.amount, 1.5f / 60.0f) << c.name;
        EXPECT_LT(r.maxLipDrift, 1e-3f) << c.name << ": the tube turns about its lip";
        const auto& angles = TubeStyles::AnglesOf(0);
        EXPECT_NEAR(r.startTilt, -angles.startWatering[empty], 0.05f) << c.name;
        EXPECT_NEAR(r.endTilt, -angles.dry[empty + c.amount - 1], 0.05f) << c.name;
        EXPECT_EQ(giver->rotAS.get() != nullptr, false) << c.name << ": the pouring sound ends with the pour";
        ASSERT_TRUE(Settle()) << c.name;
        EXPECT_EQ(tube(1)->empty, 4 - c.amount) << c.name;
        EXPECT_EQ(giver->empty, empty + c.amount) << c.name;
    }
}

TEST_F(BoardTest, GiverTiltsTowardTheReceiverSide) {
    // One row of three at x = -2.2, 0, 2.2.
    struct Case {
        int giver, receiver;
        int direction;  // -1 clockwise over tops[0], +1 counter-clockwise over tops[1]
    } cases[] = {{0, 2, -1}, {2, 0, +1}, {0, 1, -1}, {2, 1, +1}};
    for (const Case& c : cases) {
        Load({{_, _, _, R}, {_, _, _, _}, {_, _, _, R}});
        ASSERT_FLOAT_EQ(tube(1)->idlePos.x, 0.0f);
        Tap(c.giver);
        h.Seconds(0.3f);
        Tap(c.receiver);
        h.Seconds(0.2f);
        Tube* g = tube(c.giver);
        EXPECT_EQ(g->rotateDirection, c.direction) << c.giver << " into " << c.receiver;
        EXPECT_EQ(g->top, g->tops[c.direction < 0 ? 0 : 1]);
        EXPECT_EQ(g->bottom, g->bottoms[c.direction < 0 ? 0 : 1]);
        EXPECT_EQ(SignedTilt(g) < 0, c.direction < 0) << c.giver << " into " << c.receiver;
        ASSERT_TRUE(Settle());
    }
}

TEST_F(BoardTest, StreamHangsFromTheLipBehindTheReceiver) {
    Load({{_, R, R, R}, {_, _, _, _}, {B, B, B, B}});
    Tap(0);
    h.Seconds(0.3f);
    Tap(1);
    ASSERT_TRUE(h.StepUntil([&] { return tube(0)->waterLine->enabled(); }, 2));
    h.Seconds(0.2f);
    SpriteRenderer* stream = tube(0)->waterLine;
    const Vec2 lip = tube(0)->top->transform().position().xy();
    EXPECT_LT(Vec2::Distance(stream->transform().position().xy(), lip), 1e-3f);
    EXPECT_NEAR(stream->transform().rotation(), 0.0f, 1e-3f);
    EXPECT_NEAR(stream->size.y, lip.y - tube(1)->bottom->transform().position().y, 1e-3f);
    EXPECT_EQ(stream->sortingOrder, tube(1)->originOrder - 1);
    EXPECT_EQ(tube(0)->sortingGroup->sortingOrder, tube(1)->originOrder + 1);
    // The stream is no part of the pouring tube's sorting group.
    for (GameObject* o = stream->gameObject(); o; o = o->parent())
        EXPECT_EQ(o->GetComponent<SortingGroup>(), nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(stream->enabled());
}

TEST_F(BoardTest, TwoPoursIntoOneReceiverStackAndCompleteAfterTheLast) {
    Load({{_, _, _, R}, {_, _, R, R}, {_, _, _, R}, {B, B, B, B}});
    Tap(0);
    h.Seconds(0.3f);
    Tap(2);  // pour 1: one red into tube 2
    ASSERT_TRUE(tube(0)->busy());
    EXPECT_EQ(play->plusOrder, 1);
    Tap(1);
    h.Seconds(0.3f);
    Tap(2);  // pour 2 while pour 1 runs: two red on top of it
    ASSERT_TRUE(tube(1)->busy()) << "a receiver being filled takes a second pour";
    EXPECT_EQ(tube(2)->busyCount(), 2);
    EXPECT_EQ(tube(2)->empty, 0);
    EXPECT_EQ(tube(1)->sortingGroup->sortingOrder, tube(0)->sortingGroup->sortingOrder + 1);

    // When the first tilt ends the receiver stays busy and incomplete.
    ASSERT_TRUE(h.StepUntil([&] { return !tube(0)->busy(); }, 3));
    EXPECT_TRUE(tube(1)->busy());
    EXPECT_TRUE(tube(2)->busy());
    EXPECT_FALSE(tube(2)->totalFinish());
    ASSERT_TRUE(h.StepUntil([&] { return !tube(1)->busy(); }, 3));
    EXPECT_FALSE(tube(2)->busy());
    EXPECT_TRUE(tube(2)->totalFinish());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SlotsOf(2), (Slots{R, R, R, R}));
    EXPECT_EQ(play->plusOrder, 0);
}

TEST_F(BoardTest, WaveRidesOnlyOnARisingReceiverAndSinksWhenItStops) {
    Load({{_, _, R, R}, {_, _, _, R}, {B, B, B, B}});
    auto holderOf = [&](int i) { return tube(i)->wave->gameObject()->parent(); };
    Tap(0);
    h.Seconds(0.3f);
    Tap(1);
    bool waveSeen = false, otherWave = false;
    int sinkFrame = -1, risingStopped = -1;
    for (int f = 0; f < 240; ++f) {
        const float before = tube(1)->totalVolume;
        h.Frames(1);
        otherWave |= holderOf(0)->activeSelf() || holderOf(2)->activeSelf();
        if (holderOf(1)->activeSelf()) waveSeen = true;
        if (waveSeen && risingStopped < 0 && tube(1)->totalVolume == before) risingStopped = f;
        if (waveSeen && sinkFrame < 0 && !tube(1)->waveAppear) sinkFrame = f;
    }
    EXPECT_TRUE(waveSeen);
    EXPECT_FALSE(otherWave);
    EXPECT_EQ(sinkFrame, risingStopped) << "the wave sinks in the first frame without a rise";
    EXPECT_FALSE(holderOf(1)->activeSelf()) << "hidden once it has sunk";
}

TEST_F(BoardTest, ReturnRestoresNormalSpeedAndRestingOrder) {
    Load({{_, _, _, R}, {_, _, _, _}, {B, B, B, B}});
    Tap(0);
    h.Seconds(0.3f);
    Tap(1);
    h.Seconds(0.1f);
    Tap(1);  // a busy tube with nothing lifted: time runs faster
    EXPECT_FLOAT_EQ(Time::timeScale, 2.5f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 2.5f / 60.0f);
    ASSERT_TRUE(Settle());
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 1.0f / 60.0f);
    EXPECT_EQ(tube(0)->sortingGroup->sortingOrder, tube(0)->originOrder);
}

TEST_F(BoardTest, ReturningGiverCanBeLiftedAgain) {
    Load({{_, B, R, R}, {_, _, _, B}, {B, B, B, B}});
    Tap(0);
    h.Seconds(0.3f);
    Tap(1);
    ASSERT_TRUE(h.StepUntil([&] { return !tube(0)->busy(); }, 3));
    h.Seconds(0.1f);  // flying back
    ASSERT_GT(Vec2::Distance(tube(0)->transform().position().xy(), tube(0)->idlePos), 0.5f);
    Tap(0);
    EXPECT_EQ(play->giver, tube(0));
    h.Seconds(1.0f);
    EXPECT_LT(Vec2::Distance(tube(0)->transform().position().xy(), tube(0)->idlePos + Vec2{0, 0.5f}), 1e-3f);
    EXPECT_NEAR(tube(0)->transform().rotation(), 0.0f, 1e-3f) << "the untilt goes on while it rises";
}
