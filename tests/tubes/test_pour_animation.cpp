// The pour as a player sees it, on the fixed clock: side, flight and tilt about a fixed lip, its length
// per slot, the stream and the pouring sound, concurrent pours, completion, the wave, the return and a
// pour cut short by a level load.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BoardFixture.h"
#include "audio/SoundManager.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Prefs.h"
#include "engine/SortingGroup.h"
#include "engine/SpriteRenderer.h"
#include "engine/services/RecordingVibrator.h"
#include "engine/services/Services.h"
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

namespace {
// Every sound source of the board's sound manager that plays (or waits to play) `clip`.
int SourcesPlaying(const std::shared_ptr<AudioClip>& clip) {
    std::vector<AudioSource*> sources;
    if (SoundManager* sound = SoundManager::instance())
        sound->gameObject()->GetComponentsInChildren<AudioSource>(sources, true);
    int n = 0;
    for (AudioSource* s : sources) n += s->clip == clip && s->isPlaying() ? 1 : 0;
    return n;
}
}  // namespace

TEST_F(BoardTest, CompletionSoundSurvivesAPouringSoundThatRanOutFirst) {
    // The pouring clip is as long as the fill it accompanies, so on a slow frame it can end just before
    // the tilt does; its source is then free, and the completion sound may be given that very source.
    struct Case {
        const char* name;
        bool soundEndsEarly;
    } cases[] = {{"pouring sound still running", false}, {"pouring sound already over", true}};
    for (const Case& c : cases) {
        Prefs::SetInt("sfx", 0);
        Load({{_, _, _, R}, {_, R, R, R}, {B, B, B, B}});
        Tube* giver = tube(0);
        Tap(0);
        h.Seconds(0.3f);
        Tap(1);
        ASSERT_TRUE(h.StepUntil([&] { return giver->rotAS.get() != nullptr; }, 2)) << c.name;
        AudioSource* pourSource = giver->rotAS.get();
        if (c.soundEndsEarly) {
            h.Seconds(0.3f);
            pourSource->SetTime(static_cast<float>(pourSource->clip->length()) - 0.001f);
            h.Frames(1);
            ASSERT_FALSE(pourSource->isPlaying()) << c.name;
        }
        ASSERT_TRUE(h.StepUntil([&] { return !giver->busy(); }, 3)) << c.name;
        ASSERT_TRUE(tube(1)->totalFinish()) << c.name;
        EXPECT_EQ(SourcesPlaying(tube(1)->finishClip), 1) << c.name << ": the completion sound is due";
        EXPECT_EQ(giver->rotAS.get(), nullptr) << c.name;
        for (const auto& clip : giver->rotClips) EXPECT_EQ(SourcesPlaying(clip), 0) << c.name;
        ASSERT_TRUE(Settle()) << c.name;
    }
}

TEST_F(BoardTest, LevelLoadCutsAPourShortAtAnyMoment) {
    // Whatever the pour was doing, the load leaves nothing of it running: no routine, no turn, no sound,
    // no stream, no wave, and its end (settling the receiver, telling the controller) never comes.
    struct Case {
        const char* name;
        float after;  // seconds after the pouring tap
        bool streaming, completed;
    } cases[] = {
        {"flying to the receiver", 0.1f, false, false},
        {"tilting with the stream", 0.6f, true, false},
        {"just completed, drops and wave still due", 0.95f, false, true},
    };
    for (const Case& c : cases) {
        Prefs::SetInt("sfx", 0);
        Load({{_, _, _, R}, {_, R, R, R}, {B, B, B, B}});
        const size_t idleRoutines = World::Get().routineCount();
        Tap(0);
        h.Seconds(0.3f);
        Tap(1);
        h.Seconds(c.after);
        ASSERT_EQ(tube(0)->waterLine->enabled(), c.streaming) << c.name;
        ASSERT_EQ(tube(1)->totalFinish(), c.completed) << c.name;
        if (c.streaming || c.completed) {
            ASSERT_GT(World::Get().routineCount(), idleRoutines) << c.name;
        }
        const int counted = play->plusOrder;
        std::vector<Tube*> old = play->tubes;

        play->LoadLevel(LevelOf({{_, _, B, B}, {_, _, _, R}, {_, _, _, _}}), 2);
        EXPECT_EQ(World::Get().routineCount(), idleRoutines) << c.name;
        for (Tube* t : old) {
            EXPECT_EQ(t->rotAS.get(), nullptr) << c.name;
            EXPECT_FALSE(t->waterLine->enabled()) << c.name;
        }
        for (const auto& clip : tube(0)->rotClips) EXPECT_EQ(SourcesPlaying(clip), 0) << c.name;
        h.Seconds(2.0f);
        EXPECT_EQ(play->plusOrder, counted) << c.name << ": the cut pour never ended";
        EXPECT_EQ(World::Get().routineCount(), idleRoutines) << c.name;
        const Slots expected[] = {{_, _, B, B}, {_, _, _, R}, {_, _, _, _}};
        for (int i = 0; i < 3; ++i) {
            Tube* t = tube(i);
            EXPECT_EQ(SlotsOf(i), expected[i]) << c.name << ", tube " << i;
            EXPECT_EQ(t->busyCount(), 0) << c.name;
            EXPECT_FALSE(t->filling) << c.name;
            EXPECT_FALSE(t->totalFinish()) << c.name;
            EXPECT_FALSE(t->wave->gameObject()->parent()->activeSelf()) << c.name << ", tube " << i;
            EXPECT_EQ(t->transform().position().xy(), t->idlePos) << c.name;
            EXPECT_LT(Untilted(t), 1e-3f) << c.name;
            EXPECT_EQ(t->sortingGroup->sortingOrder, t->originOrder) << c.name;
            for (int s = 0; s < 4; ++s) {
                const WaterLayer* l = t->waterLayers[s];
                EXPECT_EQ(l->currentVolume(), static_cast<float>(l->targetVolume)) << c.name;
                EXPECT_FALSE(l->filling) << c.name;
            }
        }
    }
}

// Tubes whose pour a level load cut short serve the next level like any other: each can be lifted,
// put back and poured from.
TEST_F(BoardTest, ATubeCutShortByALoadCanBeTappedInTheNextLevel) {
    for (float after : {0.1f, 0.6f, 0.95f}) {
        Load({{_, _, _, R}, {_, R, R, R}, {B, B, B, B}});
        Tap(0);
        h.Seconds(0.3f);
        Tap(1);
        h.Seconds(after);  // flying, tilting, or just completed with its drops and wave still due
        play->LoadLevel(LevelOf({{_, _, B, B}, {_, _, _, R}, {_, _, _, _}}), 2);
        h.Frames(1);
        for (int i : {0, 1}) {
            Tap(i);
            EXPECT_EQ(play->giver, tube(i)) << "cut at " << after << " s: tube " << i << " cannot be lifted";
            h.Seconds(0.3f);
            Tap(i);
            EXPECT_EQ(play->giver, nullptr) << after;
            ASSERT_TRUE(Settle()) << after;
        }
        Tap(1);
        h.Seconds(0.3f);
        Tap(2);
        ASSERT_TRUE(Settle()) << after;
        EXPECT_EQ(SlotsOf(2), (Slots{_, _, _, R})) << "cut at " << after << " s: the pour did not happen";
    }
}

TEST_F(BoardTest, FlightEndsBesideTheReceiverAndTheSoundStartsWhereTheFillBegins) {
    // The pouring clip is the sound of filling a whole tube: it starts at the quarter of the receiver
    // that held water before, counted as 4 - receiver's free slots (after reserving) - giver's top run.
    struct Case {
        const char* name;
        Slots giver, receiver;
        int quarters;
    } cases[] = {
        {"one unit into an empty tube", {_, _, _, R}, {_, _, _, _}, 0},
        {"three units onto one", {_, R, R, R}, {_, _, _, R}, 1},
        {"one of a run of two into the last free slot", {_, _, R, R}, {_, R, R, B}, 2},
        {"the unit that completes the receiver", {_, _, _, R}, {_, R, R, R}, 3},
    };
    for (const Case& c : cases) {
        Prefs::SetInt("sfx", 0);
        Load({c.giver, {B, B, B, B}, c.receiver});  // the receiver on the right: a clockwise tilt
        Tube* giver = tube(0);
        Tube* receiver = tube(2);
        Tap(0);
        h.Seconds(0.3f);
        const int empty = giver->empty;
        const Vec2 from = giver->transform().position().xy();
        Tap(2);
        int frames = 2;  // the tap's press (which starts the flight) and its release
        while (!giver->waterLine->enabled() && frames < 120) {
            h.Frames(1);
            ++frames;
        }
        ASSERT_TRUE(giver->waterLine->enabled()) << c.name;
        const float a = -TubeStyles::AnglesOf(0).startWatering[empty] * kDeg2Rad;
        const Vec2 p = receiver->idlePos + Vec2{-std::cos(a) * 0.575f, -std::sin(a) * 0.575f + 2.0f};
        EXPECT_LT(Vec2::Distance(giver->transform().position().xy(), p), 1e-4f) << c.name;
        // The flight's tween is made in the press frame and runs from the next one.
        const float flight = Vec2::Distance(from, p) * 0.025f + 0.35f;
        EXPECT_NEAR((frames - 1) / 60.0f, flight, 1.0f / 60.0f + 1e-4f) << c.name;

        AudioSource* source = giver->rotAS.get();
        ASSERT_NE(source, nullptr) << c.name;
        // The mixer has played this frame's sixtieth of a second since the seek.
        EXPECT_NEAR(source->time(), source->clip->length() * c.quarters * 0.25f + 1.0f / 60.0f, 1e-3f)
            << c.name;
        ASSERT_TRUE(Settle()) << c.name;
    }
}

TEST_F(BoardTest, WaveRisesSlidesAndSinksOnItsClock) {
    struct Case {
        const char* name;
        Slots giver, receiver;
        int heldBefore;  // 4 - receiver's free slots - the pour's amount
    } cases[] = {
        {"three units onto one", {_, R, R, R}, {_, _, _, R}, 1},
        {"two units into an empty tube", {_, _, R, R}, {_, _, _, _}, 0},
    };
    for (const Case& c : cases) {
        Load({c.giver, {B, B, B, B}, c.receiver});
        Tube* r = tube(2);
        GameObject* holder = r->wave->gameObject()->parent();
        Tap(0);
        h.Seconds(0.3f);
        Tap(2);
        ASSERT_TRUE(h.StepUntil([&] { return r->waveAppear; }, 2)) << c.name;
        EXPECT_TRUE(holder->activeSelf()) << c.name;
        EXPECT_GE(r->waveSpeed, 2.5f) << c.name;
        EXPECT_LE(r->waveSpeed, 3.0f) << c.name;
        EXPECT_GE(r->waveLocalPos.x, 0.0f) << c.name;
        EXPECT_LE(r->waveLocalPos.x, 0.5f * r->waveSpeed * 0.45f * c.heldBefore + 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(r->waveLocalPos.y, r->totalVolume - 4) << c.name;
        EXPECT_EQ(holder->transform().localPosition().xy(), r->waveLocalPos) << c.name;

        // Riding: the surface height and a slide of waveSpeed per second; the crest up within 0.5 s.
        int frames = 0;
        while (r->waveAppear && frames < 200) {
            const float x = r->waveLocalPos.x;
            h.Frames(1);
            ++frames;
            if (!r->waveAppear) break;
            EXPECT_NEAR(r->waveLocalPos.x - x, r->waveSpeed / 60.0f, 1e-4f) << c.name;
            EXPECT_FLOAT_EQ(r->waveLocalPos.y, r->totalVolume - 4) << c.name;
            if (frames == 30) {
                EXPECT_NEAR(r->wave->transform().localPosition().y, 0.04f, 1e-4f) << c.name;
            }
        }
        ASSERT_GT(frames, 30) << c.name;
        // Sinking: two units a second sideways, hidden when the 0.69 s sink completes.
        int sinkFrames = 0;
        while (holder->activeSelf() && sinkFrames < 100) {
            const float x = r->waveLocalPos.x;
            h.Frames(1);
            ++sinkFrames;
            if (holder->activeSelf()) {
                EXPECT_NEAR(r->waveLocalPos.x - x, 2.0f / 60.0f, 1e-4f) << c.name;
            }
        }
        EXPECT_EQ(sinkFrames, 42) << c.name << ": 0.69 s, from the frame after the sink began";
        EXPECT_NEAR(r->wave->transform().localPosition().y, -0.05f, 1e-5f) << c.name;
        ASSERT_TRUE(Settle()) << c.name;
    }
}

TEST_F(BoardTest, CompletingPourSoundsAfterATenthAndBuzzesOnce) {
    struct Case {
        bool sfx, vibration;
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const Case& c : cases) {
        auto recording = std::make_unique<RecordingVibrator>();
        RecordingVibrator* vib = recording.get();
        Services::SetVibrator(std::move(recording));
        Prefs::SetInt("sfx", c.sfx ? 0 : 2020);
        Prefs::SetInt("vibration", c.vibration ? 0 : 2020);
        Load({{_, _, _, R}, {_, R, R, R}, {B, B, B, B}});
        Tap(0);
        h.Seconds(0.3f);
        Tap(1);
        ASSERT_TRUE(h.StepUntil([&] { return tube(1)->totalFinish(); }, 3));
        EXPECT_EQ(vib->durations, c.vibration ? std::vector<int64_t>{9} : std::vector<int64_t>{});
        const auto& clip = tube(1)->finishClip;
        EXPECT_EQ(SourcesPlaying(clip), c.sfx ? 1 : 0);
        // Waiting out its 0.1 s delay (six frames, counting the one that started it), then under way.
        std::vector<AudioSource*> sources;
        SoundManager::instance()->gameObject()->GetComponentsInChildren<AudioSource>(sources, true);
        AudioSource* finish = nullptr;
        for (AudioSource* s : sources)
            if (s->clip == clip && s->isPlaying()) finish = s;
        if (c.sfx) {
            ASSERT_NE(finish, nullptr);
            h.Frames(4);
            EXPECT_EQ(finish->time(), 0.0f);
            h.Frames(2);
            EXPECT_GT(finish->time(), 1.0f / 60.0f - 1e-4f);
        }
        ASSERT_TRUE(Settle());
        EXPECT_EQ(vib->vibrateCalls(), c.vibration ? 1 : 0) << "the effects play once";
        Services::SetVibrator(nullptr);
    }
    Prefs::SetInt("vibration", 0);
}
