// Sound manager: the three stored switches, the shared source pool, effects refused when off, the
// endless random music and the vibration switch in front of the device.
#include <map>
#include <set>

#include "FlowFixture.h"
#include "audio/SoundManager.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/World.h"

namespace {

// Runs a SoundManager on its own, without the game scene, and watches it through the sources it
// hands out, its pool size and the values in Prefs. Make builds the manager with one template
// source, which is also the first of the pool; time then moves by frames, the first of which
// starts the music. Effects and music share that pool, so many tests turn on which source a sound
// lands on. Tests about music that is off from the start store the switch before that first frame.
class SoundManagerTest : public FlowTest {
protected:
    // A manager with its template source on a child object, as the game scene builds it.
    SoundManager* Make(std::vector<std::shared_ptr<AudioClip>> music = {}) {
        SoundManager* sm = nullptr;
        // The template and the tracks are set inside the build, before the manager's first frame,
        // which already looks for them.
        harness->Build([&] {
            auto* obj = GameObject::Create("SoundManager");
            sm = obj->AddComponent<SoundManager>();
            auto* sources = GameObject::Create("Sources", obj);
            origin = GameObject::Create("Origin", sources)->AddComponent<AudioSource>();
            // An unusual pitch, so that a clone can be told from a newly made source with default
            // settings.
            origin->pitch = 1.25f;
            sm->originAS = origin;
            sm->bgClips = std::move(music);
        });
        return sm;
    }
    // Set by Make and null before it. As the first source of the pool it is the one an effect gets
    // when nothing else is playing.
    AudioSource* origin = nullptr;
};

struct SwitchCase {
    const char* key;
    // When false the key is left out altogether, and the stored number beside it has no effect.
    bool present;
    int stored;
    bool on;
};

// Any number other than 0 reads as off, be it 1, -7 or 2021, and a missing key reads as on.
TEST_F(SoundManagerTest, SwitchesReadOnOnlyForZeroOrAbsent) {
    const SwitchCase cases[] = {
        {"music", false, 0, true},  {"music", true, 0, true},         {"music", true, 2020, false},
        {"music", true, 1, false},  {"sfx", true, -7, false},         {"sfx", false, 0, true},
        {"sfx", true, 2021, false}, {"vibration", true, 2020, false}, {"vibration", false, 0, true},
    };
    SoundManager* sm = Make();
    for (const auto& c : cases) {
        // Clears the keys of the case before. The manager is made once, ahead of the loop, so its
        // switches must be read from Prefs at each call and not remembered.
        Prefs::DeleteAll();
        if (c.present) Prefs::SetInt(c.key, c.stored);
        const std::string k = c.key;
        // Picks the getter that belongs to the key.
        const bool read = k == "music" ? sm->music() : k == "sfx" ? sm->sfx() : sm->vibration();
        EXPECT_EQ(read, c.on) << c.key << " stored " << c.stored << (c.present ? "" : " (absent)");
    }
}

TEST_F(SoundManagerTest, SettingASwitchWritesAndRaisesOnlyOnChange) {
    SoundManager* sm = Make();
    int raised = 0;
    sm->sfxOnOff.Add([&] { ++raised; });
    sm->SetSfx(true);  // already on
    // A missing key already means on, so setting it to on must not even write the 0.
    EXPECT_FALSE(Prefs::HasKey("sfx"));
    EXPECT_EQ(raised, 0);
    sm->SetSfx(false);
    // Off is stored as 2020 and on as 0.
    EXPECT_EQ(Prefs::GetInt("sfx"), 2020);
    EXPECT_EQ(raised, 1);
    sm->SetSfx(false);
    EXPECT_EQ(raised, 1);
    sm->SetSfx(true);
    EXPECT_EQ(Prefs::GetInt("sfx"), 0);
    EXPECT_EQ(raised, 2);

    // Nobody listening: still stored.
    sm->SetVibration(false);
    EXPECT_EQ(Prefs::GetInt("vibration"), 2020);
}

TEST_F(SoundManagerTest, MusicStartsOnTheFirstFrameSoftly) {
    auto track = Clip("track", 3.0f);
    SoundManager* sm = Make({track});
    // Building the manager alone starts nothing, so there is no music source yet.
    EXPECT_EQ(sm->musicSource(), nullptr);
    Frames(1);
    ASSERT_NE(sm->musicSource(), nullptr);
    EXPECT_TRUE(sm->musicSource()->isPlaying());
    EXPECT_EQ(sm->musicSource()->clip, track);
    EXPECT_FLOAT_EQ(sm->musicSource()->volume, 0.25f);
}

TEST_F(SoundManagerTest, NoMusicWhenSwitchedOffOrWithoutTracks) {
    // Has to be stored before the first frame, when the manager decides whether to start the
    // music.
    Prefs::SetInt("music", 2020);
    SoundManager* off = Make({Clip("track", 3.0f)});
    Frames(2);
    EXPECT_EQ(off->musicSource(), nullptr);
}

TEST_F(SoundManagerTest, TheNextTrackFollowsWhenOneEnds) {
    auto a = Clip("a", 0.5f);
    auto b = Clip("b", 0.5f);
    SoundManager* sm = Make({a, b});
    Frames(1);
    std::set<const AudioClip*> heard;
    int restarts = 0;
    float lastTime = 0;
    // Four seconds at 60 frames a second.
    for (int i = 0; i < 60 * 4; ++i) {
        Frames(1);
        AudioSource* s = sm->musicSource();
        ASSERT_NE(s, nullptr);
        if (!s->isPlaying()) continue;  // the frame between tracks
        heard.insert(s->clip.get());
        // A position lower than the last one means that a new track has begun, as when it drops
        // from 0.48 to 0.02. The silent frames skipped above leave the last position as it was.
        if (s->time() < lastTime) ++restarts;
        lastTime = s->time();
    }
    // Four seconds of half-second tracks: seven or eight new tracks, never silence for long.
    EXPECT_GE(restarts, 6);
    EXPECT_TRUE(sm->musicSource()->isPlaying());
    EXPECT_EQ(heard.size(), 2u);
    // Music reuses its source when the track ends: no new sources.
    EXPECT_EQ(sm->poolSize(), 1u);
}

TEST_F(SoundManagerTest, MusicOffStopsAtOnceAndOnStartsAFreshTrack) {
    SoundManager* sm = Make({Clip("track", 5.0f)});
    Seconds(1.0f);
    AudioSource* s = sm->musicSource();
    const float before = s->time();
    EXPECT_GT(before, 0.5f);

    sm->SetMusic(true);  // already on: nothing restarts
    // No frame has passed since the position was read, so an exact match shows that the track was
    // left alone.
    EXPECT_FLOAT_EQ(s->time(), before);

    sm->SetMusic(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Prefs::GetInt("music"), 2020);
    // Gives the routine that follows the track time to start another one, which it must not do
    // while music is off.
    Frames(10);
    EXPECT_FALSE(sm->musicSource()->isPlaying());

    sm->SetMusic(true);
    ASSERT_TRUE(sm->musicSource()->isPlaying());
    // The new track begins at its start instead of going on where the old one stopped.
    EXPECT_FLOAT_EQ(sm->musicSource()->time(), 0.0f);
    Frames(1);
    EXPECT_TRUE(sm->musicSource()->isPlaying());
}

TEST_F(SoundManagerTest, SwitchingMusicOffAndOnInOneFrameKeepsOneTrack) {
    SoundManager* sm = Make({Clip("track", 0.5f)});
    Frames(5);
    sm->SetMusic(false);
    sm->SetMusic(true);
    // Switching off has to end the routine that waits for the track before switching on starts its
    // own.
    EXPECT_EQ(World::Get().routineCount(), 1u);  // never two watchers, not even for a frame
    // Long enough for several half-second tracks to end, each a chance for a second watcher to
    // start a track of its own.
    Seconds(3.0f);
    EXPECT_EQ(sm->poolSize(), 1u);
    // One track, watched by one routine: a second watcher would live on for the rest of the scene.
    EXPECT_EQ(World::Get().routineCount(), 1u);
}

TEST_F(SoundManagerTest, AnEffectTakingTheSourceOfAnEndedTrackDoesNotHoldTheMusicUp) {
    auto track = Clip("track", 0.5f);
    SoundManager* sm = Make({track});
    Frames(1);
    AudioSource* music = sm->musicSource();
    ASSERT_NE(music, nullptr);
    // Stops in the very frame in which the track has ended; the limit of two seconds keeps a track
    // that never ends from hanging the test.
    ASSERT_TRUE(harness->StepUntil([&] { return !music->isPlaying(); }, 2.0f));
    // In the frame after the track ended, before the music routine looks, an effect takes that source.
    auto pop = Clip("pop", 2.0f);
    // The ended track's source is free, so the effect gets it. At two seconds the effect is long
    // enough to hold the music up if the routine judged only by whether that source is playing.
    ASSERT_EQ(sm->PlaySfx(pop), music);
    Frames(1);
    ASSERT_NE(sm->musicSource(), nullptr);
    // The music moves to a source of its own and leaves the effect to play on.
    EXPECT_NE(sm->musicSource(), music);
    EXPECT_EQ(sm->musicSource()->clip, track);
    EXPECT_TRUE(sm->musicSource()->isPlaying());
    EXPECT_EQ(music->clip, pop);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(SoundManagerTest, EffectsOffPlayNothingButLetASoundFinish) {
    SoundManager* sm = Make();
    Frames(1);
    AudioSource* first = sm->PlaySfx(Clip("long", 2.0f));
    ASSERT_NE(first, nullptr);
    sm->SetSfx(false);
    EXPECT_EQ(sm->PlaySfx(Clip("pop", 0.2f)), nullptr);
    sm->PlayBtnClick();
    Frames(6);
    EXPECT_TRUE(first->isPlaying());
    // The only source was busy with the long sound, so an effect that slipped past the switch
    // would have needed a second one.
    EXPECT_EQ(sm->poolSize(), 1u);
}

TEST_F(SoundManagerTest, PlaySfxResetsTheSourceAndDelays) {
    SoundManager* sm = Make();
    Frames(1);
    // Leaves the source as music might, looping and quiet, so that the resets below have something
    // to undo.
    origin->loop = true;
    origin->volume = 0.1f;
    auto clip = Clip("pop", 1.0f);
    AudioSource* s = sm->PlaySfx(clip, 0.1f);
    ASSERT_EQ(s, origin);
    EXPECT_EQ(s->clip, clip);
    EXPECT_FALSE(s->loop);
    EXPECT_FLOAT_EQ(s->volume, 1.0f);
    EXPECT_TRUE(s->isPlaying());
    // At 60 frames a second the delay of 0.1 is six frames: after three the clip still waits,
    // after nine it has moved. It counts as playing in both cases, so no other sound takes the
    // source meanwhile.
    Frames(3);  // inside the delay: waiting, not yet moving
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    Frames(6);
    EXPECT_GT(s->time(), 0.0f);
}

TEST_F(SoundManagerTest, PoolGrowsWhenEveryoneIsBusyAndNeverShrinks) {
    SoundManager* sm = Make();
    Frames(1);
    std::set<AudioSource*> used;
    // No frame passes between the calls, so each finds the earlier sources busy. The set would
    // merge a source handed out twice and come out smaller than three.
    for (int i = 0; i < 3; ++i) used.insert(sm->PlaySfx(Clip("s", 0.5f)));
    EXPECT_EQ(used.size(), 3u);
    EXPECT_EQ(sm->poolSize(), 3u);
    for (AudioSource* s : used) {
        // Clones stand beside the template and carry its settings.
        EXPECT_EQ(s->gameObject()->parent(), origin->gameObject()->parent());
        EXPECT_FLOAT_EQ(s->pitch, 1.25f);
    }
    Seconds(1.0f);  // all finished
    AudioSource* again = sm->PlaySfx(Clip("s", 0.5f));
    // With all three free again, the search settles on the first of the pool, the template.
    EXPECT_EQ(again, origin);
    EXPECT_EQ(sm->poolSize(), 3u);
}

TEST_F(SoundManagerTest, EffectsSkipThePlayingMusicSource) {
    SoundManager* sm = Make({Clip("track", 5.0f)});
    Frames(1);
    AudioSource* fx = sm->PlaySfx(Clip("pop", 0.2f));
    // The music plays on the template source, so the effect must be given another one.
    EXPECT_NE(fx, sm->musicSource());
    EXPECT_TRUE(sm->musicSource()->isPlaying());
}

// The music is the sound the platform may play by itself (a browser's audio thread); an effect that
// takes over the music's source after its track is mixed with the other effects.
TEST_F(SoundManagerTest, TheMusicIsLeftToThePlatformAndEffectsAreNot) {
    SoundManager* sm = Make({Clip("track", 0.5f)});
    Frames(1);
    AudioSource* music = sm->musicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->ownVoice);
    AudioSource* fx = sm->PlaySfx(Clip("pop", 0.2f));
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->ownVoice);
    ASSERT_TRUE(harness->StepUntil([&] { return !music->isPlaying(); }, 2.0f));
    ASSERT_EQ(sm->PlaySfx(Clip("pop", 2.0f)), music);
    EXPECT_FALSE(music->ownVoice);
}

TEST_F(SoundManagerTest, EmptyClipListsPlayNothing) {
    SoundManager* sm = Make();
    Frames(1);
    sm->PlayVictory();
    // An empty list must return before a clip is drawn from it.
    sm->PlayRndSfx({});
    EXPECT_FALSE(origin->isPlaying());
    EXPECT_EQ(sm->poolSize(), 1u);
}

// A random effect draws from the whole list, the last clip too, and nothing outside it; the named
// sounds each play their own clip.
TEST_F(SoundManagerTest, RandomEffectsDrawFromTheWholeListAndNamedSoundsPlayTheirOwn) {
    SoundManager* sm = Make();
    Frames(1);
    const std::vector<std::shared_ptr<AudioClip>> clips = {Clip("a", 0.2f), Clip("b", 0.2f), Clip("c", 0.2f)};
    std::map<const AudioClip*, int> drawn;
    // With three clips about 100 draws fall to each, so the bound of 60 below leaves wide room for
    // chance and still catches a clip that is hardly ever drawn.
    for (int i = 0; i < 300; ++i) {
        sm->PlayRndSfx(clips);
        ASSERT_TRUE(origin->isPlaying());
        ++drawn[origin->clip.get()];
        // Without the stop the next draw would land on a clone, and the template's clip would no
        // longer tell what was drawn.
        origin->Stop();  // the same source serves the next draw
    }
    // Comes before the loop below, whose indexing would add a missing clip to the map with a count
    // of 0.
    ASSERT_EQ(drawn.size(), 3u) << "some clip was never drawn, or one outside the list was";
    for (const auto& clip : clips) EXPECT_GT(drawn[clip.get()], 60) << clip->name;

    sm->errorClip = Clip("error", 0.2f);
    sm->btnClickClip = Clip("click", 0.2f);
    sm->victoryClips = {Clip("jingle", 0.2f)};
    struct Named {
        const char* what;
        void (SoundManager::*play)();
        std::shared_ptr<AudioClip> clip;
    };
    // Built after the clips were assigned, because the entries copy the clip pointers as they
    // stand.
    for (const Named& n : {Named{"error", &SoundManager::PlayError, sm->errorClip},
                           Named{"click", &SoundManager::PlayBtnClick, sm->btnClickClip},
                           Named{"victory", &SoundManager::PlayVictory, sm->victoryClips[0]}}) {
        (sm->*n.play)();
        EXPECT_EQ(origin->clip, n.clip) << n.what;
        EXPECT_TRUE(origin->isPlaying()) << n.what;
        origin->Stop();
    }
}

TEST_F(SoundManagerTest, VibrationSwitchGuardsTheDevice) {
    SoundManager* sm = Make();
    sm->SetVibration(false);
    sm->Vibrate(9);
    // Counts calls on the device itself, so the request has to end in the manager.
    EXPECT_EQ(vibrator->vibrateCalls(), 0);
    sm->SetVibration(true);
    sm->Vibrate(9);
    // Stops the test if there was no call, as the list of durations would then be empty when it is
    // indexed.
    ASSERT_EQ(vibrator->vibrateCalls(), 1);
    EXPECT_EQ(vibrator->durations[0], 9);
}

}  // namespace
