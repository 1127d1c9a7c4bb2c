// Audio: source playback on the frame clock (play, delay, stop, loop, seek, deactivation, destruction),
// the mix handed to an output, and the device fallback and queue bound.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace {
// Plays sources through AudioMixer and checks both the state a source reports and the samples the
// mixer hands out. The fixture hooks AudioMixer::Step to the end of each world frame, so sound
// moves on as a test calls Frames(). A test that looks at samples calls Capture() first, and each
// step then adds one interleaved stereo buffer to `buffers`. Durations are counted in frames of
// 1/60 s, which at 44100 Hz hold 735 sample frames, or 1470 floats. The last tests compare clips
// streamed from a source that counts its reads with the same samples held in memory.
constexpr float kFrame = 1.0f / 60.0f;

// Mono clip with one value throughout, so a mixed sample shows the gain applied to it directly.
// The length is rounded, not truncated, so that float error in seconds * rate cannot drop a
// sample: 0.1 s gives 4410.
std::shared_ptr<AudioClip> Constant(float value, float seconds, int rate = 44100) {
    return AudioClip::FromSamples(
        "constant", rate, 1, std::vector<float>(static_cast<size_t>(std::lround(seconds * rate)), value));
}

// Leaves the source stopped. The returned pointer is borrowed: the component lives and dies with
// its GameObject.
AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, float volume = 1.0f, GameObject* parent = nullptr) {
    auto* src = GameObject::Create("source", parent)->AddComponent<AudioSource>();
    src->clip = std::move(clip);
    src->volume = volume;
    return src;
}

class Audio : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioMixer::Init(false);
        // Without this hook Frames() would run the world but never the mixer. Tests that reset the
        // world have to push it again.
        World::Get().frameEndHooks.push_back(AudioMixer::Step);
    }
    // Puts back the process-wide state that single tests change. It is done here because a failed
    // ASSERT leaves a test early and would skip any clean-up at its end.
    void TearDown() override {
        AudioMixer::Shutdown();
        AudioMixer::masterVolume = 1.0f;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::StopCapture();
        EngineTest::TearDown();
    }
    // Keeps every mixed buffer from now on.
    void Capture() {
        // `frames` counts left/right pairs, hence twice as many floats. They are copied so that a
        // test can look at them after the step is over.
        AudioMixer::SetCapture(
            [this](const float* stereo, int frames) { buffers.emplace_back(stereo, stereo + 2 * frames); });
    }
    // Largest absolute value over both channels. An empty buffer gives 0 too, so a peak of 0 alone
    // does not prove that anything was mixed.
    static float Peak(const std::vector<float>& buffer) {
        float peak = 0;
        for (float v : buffer) peak = std::max(peak, std::fabs(v));
        return peak;
    }
    // Oldest first. Sample frame n of a buffer has its left value at 2 * n and its right value at
    // 2 * n + 1.
    std::vector<std::vector<float>> buffers;
};

// ---- playback on the frame clock ----------------------------------------------------------

struct DurationCase {
    float length;
    float pitch;
    int playingAfter;
    // Counted from Play, like playingAfter, so the test runs only the difference between the two.
    int stoppedAfter;
};

TEST_F(Audio, PlaysUntilTheClipLengthHasElapsed) {
    // Playing time is length / pitch: 0.5 s at pitch 2 takes 0.25 s, or 15 frames, and 0.25 s at
    // pitch 0.5 takes 30. The checks sit one frame to either side, so rounding on the exact last
    // frame cannot decide the result.
    const DurationCase cases[] = {{0.5f, 1.0f, 29, 31}, {0.5f, 2.0f, 14, 16}, {0.25f, 0.5f, 29, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch);
        AudioSource* src = MakeSource(Constant(0.5f, c.length));
        src->pitch = c.pitch;
        src->Play();
        EXPECT_TRUE(src->isPlaying());
        Frames(c.playingAfter);
        EXPECT_TRUE(src->isPlaying());
        // time() is the position in the clip, not the time since Play: 14 frames at pitch 2 give
        // 14 / 60 * 2 = 0.467 s.
        EXPECT_NEAR(src->time(), c.playingAfter * kFrame * c.pitch, 1e-4);
        Frames(c.stoppedAfter - c.playingAfter);
        EXPECT_FALSE(src->isPlaying());
        EXPECT_EQ(src->time(), 0.0f) << "an ended source rewinds";
        EXPECT_EQ(AudioMixer::playingCount(), 0);
    }
}

TEST_F(Audio, ClipAtAnotherRateLastsItsLength) {
    // Half a second at this rate is 11025 samples. Taken one per output sample they would be used
    // up after 15 frames, so playing at frame 29 shows that the clip's rate is respected.
    AudioSource* src = MakeSource(Constant(0.5f, 0.5f, 22050));
    src->Play();
    Frames(29);
    EXPECT_TRUE(src->isPlaying());
    Frames(2);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Audio, PlayWithoutClipDoesNothing) {
    AudioSource* src = MakeSource(nullptr);
    src->Play();
    // A waiting source counts as playing, so a delayed play without a clip must not start to wait
    // either.
    src->PlayDelayed(0.5f);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Audio, DelayedPlayIsBusyDuringTheDelayAndAudibleAfterIt) {
    Capture();
    AudioSource* src = MakeSource(Constant(0.5f, 0.5f));
    src->PlayDelayed(0.2f);
    // The 0.2 s delay is 12 frames: after 11 nothing may be heard, and the 13th buffer lies wholly
    // behind the delay.
    Frames(11);
    EXPECT_TRUE(src->isPlaying()) << "a waiting source counts as busy";
    for (const auto& b : buffers) EXPECT_EQ(Peak(b), 0.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(Peak(buffers.back()), 0.5f);
    // Delay plus length: 0.7 s = 42 frames.
    Frames(41 - 13);
    // 41 frames after PlayDelayed, one short of the end; the next two step over it.
    EXPECT_TRUE(src->isPlaying());
    Frames(2);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Audio, DelayEndingMidFrameStartsMidBuffer) {
    Capture();
    AudioSource* src = MakeSource(Constant(0.5f, 0.5f));
    src->PlayDelayed(0.1f + kFrame / 2);  // ends halfway through the 7th frame
    Frames(7);
    const std::vector<float>& b = buffers.back();
    // The delay is 6.5 frames, so the sound starts near sample frame 367 of this seventh buffer:
    // 300 is still silent and 400 is at full level. The last check reads the right channel of the
    // final sample frame.
    ASSERT_EQ(b.size(), 2u * 735);
    EXPECT_EQ(b[2 * 300], 0.0f);
    EXPECT_FLOAT_EQ(b[2 * 400], 0.5f);
    EXPECT_FLOAT_EQ(b[2 * 734 + 1], 0.5f);
}

TEST_F(Audio, StopEndsAtOnceAndRewinds) {
    Capture();
    AudioSource* src = MakeSource(Constant(0.5f, 0.5f));
    src->Play();
    Frames(10);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    // Checked before another frame runs: the stop and the rewind happen within the call, while the
    // fade is left to the next step.
    EXPECT_EQ(src->time(), 0.0f);
    Frames(1);
    // What was playing fades out over 5 ms instead of clicking, then nothing.
    const auto& tail = buffers.back();
    EXPECT_GT(tail[0], 0.2f);
    // 5 ms is about 220 sample frames. A linear fade from 0.5 would be down to about 0.5 * 20 /
    // 220 = 0.045 here.
    EXPECT_LT(tail[2 * 200], 0.05f);
    for (size_t i = 2 * 220; i < tail.size(); ++i) ASSERT_EQ(tail[i], 0.0f) << "frame " << i / 2;
    Frames(1);
    EXPECT_EQ(Peak(buffers.back()), 0.0f);
    EXPECT_EQ(AudioMixer::playingCount(), 0);

    // A stopped delayed source never starts.
    src->PlayDelayed(0.1f);
    // Two of the six delay frames pass before the stop; the ten after it run well beyond the
    // moment the sound would have begun.
    Frames(2);
    src->Stop();
    Frames(10);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(Peak(buffers.back()), 0.0f);
}

// A source the platform may play by itself (the music) is mixed like any other where it cannot: the
// same samples, the same fade where it is cut short, and it counts among the mixed sources.
TEST_F(Audio, AnOwnVoiceSourceIsMixedHereWhereThePlatformDoesNotPlayIt) {
    Capture();
    auto clip = Constant(0.25f, 0.5f);
    AudioSource* plain = MakeSource(clip);
    AudioSource* own = MakeSource(clip, 0.5f);
    own->ownVoice = true;
    plain->Play();
    own->Play();
    Frames(3);
    EXPECT_EQ(AudioMixer::mixedCount(), 2);
    EXPECT_LT(AudioMixer::secondsToOwnVoiceEnd(), 0) << "no sound is played by the platform here";
    // Both sources share one clip: 0.25 * 1 + 0.25 * 0.5 = 0.375.
    for (size_t i = 0; i < buffers.back().size(); ++i) ASSERT_FLOAT_EQ(buffers.back()[i], 0.375f) << i;
    own->Stop();
    Frames(1);
    EXPECT_GT(buffers.back()[0], 0.3f) << "the cut-short sound fades out as a tail";
    // Sample frame 300 lies past the 5 ms fade, so only the plain source's 0.25 is left.
    EXPECT_NEAR(buffers.back()[2 * 300], 0.25f, 1e-6);
    // Stopping an own-voice source that was mixed here must not be counted as the end of a
    // platform voice.
    EXPECT_EQ(AudioMixer::ownVoicesEnded(), 0);
}

TEST_F(Audio, LoopingSourceKeepsPlayingAndWraps) {
    AudioSource* src = MakeSource(Constant(0.5f, 0.5f));
    src->loop = true;
    src->Play();
    Frames(95);  // 3.1667 s: past three lengths
    EXPECT_TRUE(src->isPlaying());
    // 95 frames are 1.5833 s; less three whole passes of 0.5 s, the position is 0.0833 s.
    EXPECT_NEAR(src->time(), 95 * kFrame - 1.5f, 1e-3);
    src->loop = false;  // the current pass is the last: 0.4167 s = 25 frames left
    Frames(24);
    EXPECT_TRUE(src->isPlaying());
    Frames(2);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Audio, LoopingMixHasNoGapAtTheWrap) {
    Capture();
    AudioSource* src = MakeSource(Constant(0.5f, 0.1f));  // wraps inside buffers
    src->loop = true;
    src->Play();
    // One pass is 4410 sample frames, or six steps, so 20 frames wrap three times. A gap or a fade
    // at a wrap would show as a value other than 0.5.
    Frames(20);
    for (const auto& b : buffers)
        for (float v : b) ASSERT_FLOAT_EQ(v, 0.5f);
}

struct SeekCase {
    bool playFirst;  // seek while playing, or before Play
    float seekTo;
    // What time() gives straight after SetTime, before another frame runs.
    float expectTime;
    // A negative value leaves out the check that the source still plays.
    int playingAfter;  // frames after the seek
    int stoppedAfter;
};

TEST_F(Audio, SeekMovesThePlayPosition) {
    const SeekCase cases[] = {
        {true, 0.4f, 0.4f, 5, 7},       // 0.1 s left: ~6 frames
        {false, 0.25f, 0.25f, 14, 16},  // a stopped source starts from the sought position
        {true, 5.0f, 0.5f, -1, 1},      // clamped to the length: ends on the next frame
        {true, -1.0f, 0.0f, 29, 31},    // clamped to 0: the whole clip again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seek to " << c.seekTo << (c.playFirst ? " while playing" : ""));
        AudioSource* src = MakeSource(Constant(0.5f, 0.5f));
        if (c.playFirst) {
            src->Play();
            Frames(3);
        }
        src->SetTime(c.seekTo);
        EXPECT_FLOAT_EQ(src->time(), c.expectTime);
        // Play on a stopped source keeps the sought position: from 0.25 s there are 15 frames
        // left, between the 14 and 16 of that case.
        if (!c.playFirst) src->Play();
        if (c.playingAfter >= 0) {
            Frames(c.playingAfter);
            EXPECT_TRUE(src->isPlaying());
            Frames(c.stoppedAfter - c.playingAfter);
        } else {
            Frames(c.stoppedAfter);
        }
        EXPECT_FALSE(src->isPlaying());
    }
}

TEST_F(Audio, PlayOnAPlayingSourceRestartsIt) {
    AudioSource* src = MakeSource(Constant(0.5f, 0.5f));
    src->Play();
    Frames(20);
    src->Play();
    EXPECT_EQ(src->time(), 0.0f);
    // 20 + 29 frames exceed the clip's 30, so the source can still be playing only if the second
    // Play began again from the start.
    Frames(29);
    EXPECT_TRUE(src->isPlaying());
}

// ---- lifetime -----------------------------------------------------------------------------

TEST_F(Audio, DeactivationStopsTheSource) {
    enum class Way { Object, Parent, Component };
    // Switching off the parent must reach the source through the hierarchy, although its own
    // object and component stay enabled.
    for (Way way : {Way::Object, Way::Parent, Way::Component}) {
        SCOPED_TRACE(static_cast<int>(way));
        GameObject* parent = GameObject::Create("parent");
        AudioSource* src = MakeSource(Constant(0.5f, 0.5f), 1.0f, parent);
        src->Play();
        Frames(5);
        if (way == Way::Object) src->gameObject()->SetActive(false);
        if (way == Way::Parent) parent->SetActive(false);
        if (way == Way::Component) src->SetEnabled(false);
        // No frame has run since the switch, so the source must have stopped within the call.
        EXPECT_FALSE(src->isPlaying());
        Frames(1);
        EXPECT_EQ(AudioMixer::playingCount(), 0);
        // Coming back does not resume.
        src->gameObject()->SetActive(true);
        parent->SetActive(true);
        src->SetEnabled(true);
        Frames(1);
        // All three switches are on again, whichever was used, so silence here means the source
        // was really stopped and not just held back.
        EXPECT_FALSE(src->isPlaying());
    }
}

TEST_F(Audio, InactiveSourceRefusesToPlay) {
    Log::StartCapture();
    AudioSource* src = MakeSource(Constant(0.5f, 0.5f));
    src->gameObject()->SetActive(false);
    src->Play();
    src->PlayDelayed(0.1f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(Log::Contains("audio: cannot play a disabled audio source"));
}

// Destroys its target from Update, so the source goes away in the middle of a frame in which it
// was playing.
struct Destroyer : Component {
    GameObject* target = nullptr;
    void Update() override {
        if (target) GameObject::Destroy(target);
        // Cleared so that later frames do not destroy the same object again through a stale
        // pointer.
        target = nullptr;
    }
};

TEST_F(Audio, DestroyedSourceIsDroppedByTheMixer) {
    Capture();
    AudioSource* kept = MakeSource(Constant(0.25f, 1.0f));
    AudioSource* doomed = MakeSource(Constant(0.5f, 1.0f));
    kept->Play();
    doomed->Play();
    Frames(1);
    // 0.25 + 0.5, at full level from the very first sample: a clip played from its start gets no
    // fade-in.
    EXPECT_FLOAT_EQ(buffers.back()[0], 0.75f);
    // The raw pointer cannot tell whether the source still exists; the handle turns false once it
    // is gone.
    Handle<AudioSource> doomedHandle(doomed);
    GameObject::Create("destroyer")->AddComponent<Destroyer>()->target = doomed->gameObject();
    Frames(1);  // destroyed mid-frame, freed before the mixer runs
    EXPECT_FALSE(doomedHandle);
    EXPECT_EQ(AudioMixer::playingCount(), 1);
    EXPECT_FLOAT_EQ(buffers.back()[2 * 300], 0.25f);  // past the doomed source's 5 ms fade-out
    Frames(5);
    EXPECT_TRUE(kept->isPlaying());
    EXPECT_FLOAT_EQ(buffers.back()[0], 0.25f);
}

// ---- mixing -------------------------------------------------------------------------------

struct Voice {
    float left;
    float right;  // same as left for a mono clip
    // Chooses a two-channel clip built from both levels; otherwise a mono clip is made from `left`
    // alone.
    bool stereo;
    float volume;
};

struct MixCase {
    const char* what;
    std::vector<Voice> voices;
    float master;
    // The level expected on this side in every sample frame, with the master volume applied.
    float expectLeft;
    float expectRight;
};

TEST_F(Audio, MixAppliesVolumesAndAdds) {
    const MixCase cases[] = {
        {"volume", {{0.5f, 0.5f, false, 0.5f}}, 1.0f, 0.25f, 0.25f},
        {"two sources add", {{0.5f, 0.5f, false, 0.5f}, {0.25f, 0.25f, false, 0.5f}}, 1.0f, 0.375f, 0.375f},
        {"master volume", {{0.5f, 0.5f, false, 1.0f}}, 0.5f, 0.25f, 0.25f},
        {"volume above 1 is 1", {{0.5f, 0.5f, false, 3.0f}}, 1.0f, 0.5f, 0.5f},
        {"stereo keeps its sides", {{0.2f, -0.4f, true, 1.0f}}, 1.0f, 0.2f, -0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World::Get().Reset();
        AudioMixer::Init(false);  // also drops the fade-out tails of the previous case's sources
        // Needed again after the reset, and exactly once: three frames must give three buffers,
        // which a missing or doubled hook would break.
        World::Get().frameEndHooks.push_back(AudioMixer::Step);
        buffers.clear();
        Capture();
        AudioMixer::masterVolume = c.master;
        for (const Voice& v : c.voices) {
            std::shared_ptr<AudioClip> clip;
            if (v.stereo) {
                std::vector<float> samples;
                // One second of interleaved pairs. The sides differ in size and sign, so swapping
                // or averaging them would show.
                for (int i = 0; i < 44100; ++i) samples.insert(samples.end(), {v.left, v.right});
                clip = AudioClip::FromSamples("stereo", 44100, 2, std::move(samples));
            } else {
                clip = Constant(v.left, 1.0f);
            }
            MakeSource(clip, v.volume)->Play();
        }
        Frames(3);
        ASSERT_EQ(buffers.size(), 3u);
        for (const auto& b : buffers) {
            ASSERT_EQ(b.size(), 2u * 735);
            for (size_t i = 0; i < b.size(); i += 2) {
                ASSERT_FLOAT_EQ(b[i], c.expectLeft) << "frame " << i / 2;
                ASSERT_FLOAT_EQ(b[i + 1], c.expectRight) << "frame " << i / 2;
            }
        }
    }
}

TEST_F(Audio, SoftClipKeepsLoudMixesWithinRange) {
    Capture();
    // Louder sums must stay louder, never wrap past the limit.
    const float levels[] = {0.9f, 1.8f, 3.6f, -3.6f};
    std::vector<float> out;
    for (float level : levels) {
        World::Get().Reset();
        AudioMixer::Init(false);  // drops the previous level's fade-out tails
        Capture();
        World::Get().frameEndHooks.push_back(AudioMixer::Step);
        buffers.clear();
        // Four equal sources share the level, so each clip stays within range and only the sum
        // passes it: 3.6 is four times 0.9.
        for (int i = 0; i < 4; ++i) MakeSource(Constant(level / 4, 1.0f))->Play();
        Frames(1);
        for (float v : buffers.back()) {
            ASSERT_LE(v, 1.0f);
            ASSERT_GE(v, -1.0f);
        }
        out.push_back(buffers.back()[0]);
    }
    EXPECT_GT(out[0], 0.85f);
    EXPECT_GT(out[1], out[0]);
    // A hard clamp would turn both 1.8 and 3.6 into 1.0 and fail here; the curve has to keep
    // rising.
    EXPECT_GT(out[2], out[1]);
    // Negative sums must be bent exactly like positive ones.
    EXPECT_FLOAT_EQ(out[3], -out[2]);
}

TEST_F(Audio, FramesPerStepFollowTheClock) {
    Capture();
    Frames(120);
    size_t total = 0;
    for (const auto& b : buffers) total += b.size() / 2;
    // 120 frames are 2 s. Being off by one sample in each step would move the sum by 120. No
    // source exists, so buffers are also handed out when nothing plays.
    EXPECT_EQ(total, 2u * 44100);
}

// ---- outputs ------------------------------------------------------------------------------

TEST_F(Audio, MissingDeviceLogsOneLineAndPlaysSilently) {
    // Has to be set before Init(true), which tries to open the device. Capturing starts before it
    // as well, since the line is logged during Init.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log::StartCapture();
    AudioMixer::Init(true);
    EXPECT_FALSE(AudioMixer::deviceOpen());
    // An ASSERT, because the checks below index the first line.
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_NE(Log::Captured()[0].find("audio: no sound device ("), std::string::npos);
    EXPECT_NE(Log::Captured()[0].find("); playing silently"), std::string::npos);
    // The silent output keeps time exactly like a device.
    AudioSource* src = MakeSource(Constant(0.5f, 0.5f));
    src->Play();
    Frames(29);
    EXPECT_TRUE(src->isPlaying());
    Frames(2);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Audio, DeviceQueueStaysBoundedWhenTheClockRunsAhead) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer::Init(true);
    ASSERT_TRUE(AudioMixer::deviceOpen());
    AudioSource* src = MakeSource(Constant(0.5f, 0.5f));
    src->loop = true;
    src->Play();
    // The fixed clock runs far faster than the device plays; the queue must not grow with it.
    int most = 0;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        // Read after every frame, as the queue may drain again before the loop ends.
        most = std::max(most, AudioMixer::queuedFrames());
    }
    // The limit is a tenth of a second of sound, while the 600 frames produce ten seconds of it.
    EXPECT_LE(most, AudioMixer::kSampleRate / 10);
    // Guards against passing with a queue that was never filled.
    EXPECT_GT(most, 0);
    AudioMixer::Shutdown();
    EXPECT_FALSE(AudioMixer::deviceOpen());
    EXPECT_EQ(AudioMixer::queuedFrames(), 0);
}
}  // namespace

TEST_F(Audio, StartingMidClipFadesInInsteadOfClicking) {
    Capture();
    AudioSource* src = MakeSource(Constant(0.5f, 1.0f));
    src->Play();
    // Sought after Play but before the first step, so the first sample heard comes from the middle
    // of the clip and would jump from 0 to 0.5.
    src->SetTime(0.5f);  // as the pouring sound does: start where the receiver's fill begins
    Frames(1);
    const auto& b = buffers.back();
    EXPECT_LT(b[0], 0.01f);
    // About halfway through a 5 ms fade of 220 sample frames, where a linear one would be near
    // 0.25; by 400 the level is full.
    EXPECT_GT(b[2 * 110], 0.2f);
    EXPECT_FLOAT_EQ(b[2 * 400], 0.5f);
}

// ---- streamed clips -----------------------------------------------------------------------

namespace {
// Samples kept elsewhere, counting how often they are read; `failing` makes every read fail.
class VectorSource : public AudioClip::Source {
public:
    // Keeps references only: the vector and the counter belong to the caller and must outlive
    // every read made through this source.
    VectorSource(const std::vector<float>& samples, int& reads, bool failing = false)
        : samples_(samples), reads_(reads), failing_(failing) {}
    // `first` and `count` are in samples, not frames. A read is all or nothing: a range past the
    // end returns false and leaves `out` untouched. Failed reads are counted too.
    bool Read(size_t first, size_t count, float* out) override {
        ++reads_;
        if (failing_ || first + count > samples_.size()) return false;
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(first), count, out);
        return true;
    }

private:
    const std::vector<float>& samples_;
    int& reads_;
    bool failing_;
};

// Repeatable values between -1 and 1 that jump about irregularly, so a sample taken from the wrong
// place or channel is very likely to differ.
std::vector<float> Wobble(size_t n) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = std::sin(0.001f * static_cast<float>(i * i % 100003));
    return v;
}
}  // namespace

TEST_F(Audio, AStreamedClipReadsAsTheSameSamplesAsOneInMemory) {
    for (int channels : {1, 2}) {
        const int frames = 8192 * 3 + 100;  // three whole blocks and a short last one
        const std::vector<float> samples = Wobble(static_cast<size_t>(frames) * channels);
        auto held = AudioClip::FromSamples("held", 44100, channels, samples);
        int reads = 0;
        auto streamed = AudioClip::Streamed("streamed", 44100, channels, frames,
                                            std::make_unique<VectorSource>(samples, reads));
        ASSERT_TRUE(streamed && streamed->streamed());
        EXPECT_EQ(streamed->frames(), held->frames());
        EXPECT_FLOAT_EQ(streamed->length(), held->length());
        // Runs two frames past both ends, where the two clips must also agree, and asks a mono
        // clip for channel 1 as well.
        for (int f = -2; f < frames + 2; ++f)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ(streamed->Sample(f, ch), held->Sample(f, ch)) << f << " " << ch;
        // Three whole blocks and the short one. The positions outside the clip cost no read.
        EXPECT_EQ(reads, 4) << "each block is read once when played through";

        // A source and a fading tail of the same clip at two places: no read for every sample.
        reads = 0;
        // One position climbs through the first block while the other falls from the end through
        // the short block into the third. With only one block kept, nearly every call would read
        // again; three blocks are touched, so three reads are enough.
        for (int i = 0; i < 8192; ++i) {
            ASSERT_EQ(streamed->Sample(i, 0), held->Sample(i, 0));
            ASSERT_EQ(streamed->Sample(frames - 1 - i, 1), held->Sample(frames - 1 - i, 1));
        }
        EXPECT_LE(reads, 3) << "channels " << channels;
    }
}

// The page reads a long clip a piece at a time, whatever it is held as: the same samples as the mixer
// plays, interleaved, with silence outside the clip, and a streamed clip's straight from its source.
TEST_F(Audio, AClipReadAPieceAtATimeGivesItsSamplesHoweverItIsHeld) {
    for (int channels : {1, 2}) {
        const int frames = 8192 * 2 + 37;
        const std::vector<float> samples = Wobble(static_cast<size_t>(frames) * channels);
        std::vector<int16_t> sixteen;
        // Going to 16 bits loses precision, which is why each clip is compared with its own
        // Sample() below and not with `samples`.
        AudioClip::Append16(sixteen, samples.data(), samples.size());
        int reads = 0;
        const std::shared_ptr<AudioClip> clips[] = {
            AudioClip::FromSamples("floats", 44100, channels, samples),
            AudioClip::FromSamples16("16-bit", 44100, channels, sixteen),
            AudioClip::Streamed("streamed", 44100, channels, frames,
                                std::make_unique<VectorSource>(samples, reads))};
        struct Piece {
            // Both in frames; `first` may be negative or lie past the end.
            int first, count;
        };
        // The piece from 100 crosses the block border at 8192. The last three hang over the start,
        // hang over the end with 3 real frames and 7 silent ones, and lie wholly outside; reading
        // them still succeeds.
        const Piece pieces[] = {{0, 1},   {0, frames},      {100, 9000},
                                {-5, 10}, {frames - 3, 10}, {frames + 2, 4}};
        for (const auto& clip : clips) {
            ASSERT_TRUE(clip);
            for (const Piece& p : pieces) {
                // Filled with 7, which no sample can be, so a place that Read leaves unwritten
                // shows up, silence included.
                std::vector<float> got(static_cast<size_t>(p.count) * channels, 7.0f);
                EXPECT_TRUE(clip->Read(p.first, p.count, got.data()));
                for (int f = 0; f < p.count; ++f)
                    for (int ch = 0; ch < channels; ++ch)
                        ASSERT_EQ(got[static_cast<size_t>(f) * channels + ch], clip->Sample(p.first + f, ch))
                            << clip->name << " " << channels << " from " << p.first << " at " << f;
            }
        }
        // Sample() above also read through the source, so only the difference counts. The whole
        // clip spans three blocks, yet must take a single read.
        const int before = reads;
        std::vector<float> piece(static_cast<size_t>(frames) * channels);
        clips[2]->Read(0, frames, piece.data());
        EXPECT_EQ(reads, before + 1) << "one read of the source for the whole piece";
    }
}

TEST_F(Audio, AStreamedClipThatCannotBeReadPlaysSilentAndSaysSoOnce) {
    const std::vector<float> samples = Wobble(20000);
    int reads = 0;
    auto clip =
        AudioClip::Streamed("gone", 44100, 1, 20000, std::make_unique<VectorSource>(samples, reads, true));
    // Creating the clip succeeds although its source fails: that only comes out when samples are
    // needed.
    ASSERT_TRUE(clip);
    Log::StartCapture();
    AudioSource* src = MakeSource(clip);
    Capture();
    src->Play();
    // 40 frames are 29400 sample frames, more than the clip's 20000, so playback runs through all
    // three of its blocks.
    Frames(40);
    for (const auto& b : buffers) EXPECT_EQ(Peak(b), 0.0f);
    // More than one read has failed by now, so the single log line below is one for the clip and
    // not one for each failure.
    EXPECT_GE(reads, 2);
    size_t said = 0;
    for (const std::string& line : Log::Captured())
        said += line.find("\"gone\" cannot be read") != std::string::npos;
    EXPECT_EQ(said, 1u);
    // Filled with 1 so that the silence checked below must have been written by the failing Read
    // itself.
    std::vector<float> piece(100, 1.0f);
    EXPECT_FALSE(clip->Read(0, 100, piece.data()));
    EXPECT_EQ(Peak(piece), 0.0f);
    // A missing source or a rate of 0 is refused at creation, with a null clip.
    EXPECT_FALSE(AudioClip::Streamed("no source", 44100, 1, 10, nullptr));
    EXPECT_FALSE(AudioClip::Streamed("bad rate", 0, 1, 10, std::make_unique<VectorSource>(samples, reads)));
}
