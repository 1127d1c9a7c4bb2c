// Video: the fixture decodes to the right pictures, sizes and sound; the player shows them at the
// video's own rate on the frame clock; broken and refused sources fail with one line, never a wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/VideoPlayer.h"
#include "engine/VideoStream.h"
#include "harness/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Made by scripts/make-promo-video.sh: 1.5 s, 10 pictures a second, 144x256, with a tone.
const fs::path kFixture = fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "promo.mp4";
// 1.5 seconds at 10 pictures a second.
constexpr int kFixtureFrames = 15;

// Plays once, with a queue of 64 that holds all 15 fixture pictures, so the decoder can finish
// even if nobody takes them.
VideoStream::Options Once() {
    VideoStream::Options o;
    o.loop = false;
    o.bufferedFrames = 64;
    return o;
}

// Takes pictures until the stream is over or one wait of 20 seconds fails. If a wait succeeds but
// there is nothing to take, the state decides: while Playing it waits again, otherwise the stream
// has ended or failed and the loop stops.
std::vector<VideoStream::Frame> AllFrames(VideoStream& stream) {
    std::vector<VideoStream::Frame> frames;
    while (stream.WaitForFrames(1, 20s)) {
        VideoStream::Frame f;
        if (!stream.TakeNextFrame(f)) {
            if (stream.state() != VideoStream::State::Playing) break;
            continue;
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

TEST(Video, FixtureDecodesToEveryPictureAtItsSizeAndTime) {
    ASSERT_TRUE(fs::exists(kFixture)) << kFixture;
    VideoStream stream(kFixture.string(), Once());
    std::vector<VideoStream::Frame> frames = AllFrames(stream);
    EXPECT_EQ(stream.error(), "");
    // Asserted rather than expected, because front() and back() below need a list that is not
    // empty.
    ASSERT_EQ(static_cast<int>(frames.size()), kFixtureFrames);
    EXPECT_DOUBLE_EQ(stream.frameRate(), 10.0);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].width, 144);
        EXPECT_EQ(frames[i].height, 256);
        EXPECT_EQ(frames[i].rgba.size(), size_t(144) * 256 * 4);
        // Times start at 0 and step by 0.1, so the fifteenth picture is at 1.4.
        EXPECT_NEAR(frames[i].time, 0.1 * double(i), 1e-6) << i;
    }
    // The first picture is the play screen, the last the level-complete card: not the same picture.
    EXPECT_NE(frames.front().rgba, frames.back().rgba);
    EXPECT_EQ(stream.state(), VideoStream::State::Ended);
    std::vector<float> sound;
    ASSERT_TRUE(stream.hasAudio());
    ASSERT_TRUE(stream.TakeAudio(sound));
    // The samples are interleaved stereo: dividing by 2 gives the samples per channel, and
    // dividing by the rate gives seconds.
    EXPECT_NEAR(double(sound.size()) / 2 / VideoStream::kAudioRate, 1.5, 0.1);
    float loudest = 0;
    for (float s : sound) loudest = std::max(loudest, std::abs(s));
    EXPECT_GT(loudest, 0.1f) << "the tone is there";
}

// ffmpeg is loaded with the first video, not at launch: a game that never shows one never pays for it.
TEST(Video, TheDecoderLibrariesAreLoadedOnlyByTheFirstVideo) {
    // Looks for the library among the files mapped into this process, reading the list afresh on
    // each call. The first check therefore needs a process in which no video has been opened yet.
    auto mapped = [] {
        std::ifstream maps("/proc/self/maps");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        return all.find("libavcodec") != std::string::npos;
    };
    EXPECT_FALSE(mapped()) << "ffmpeg is linked into the game itself";
    VideoStream stream(kFixture.string(), Once());
    // Waiting for a picture makes sure the decoder has been at work before the second look.
    ASSERT_TRUE(stream.WaitForFrames(1, 20s));
    EXPECT_EQ(stream.error(), "");
    EXPECT_TRUE(mapped());
}

TEST(Video, LargePicturesAreScaledDownKeepingTheirShape) {
    VideoStream::Options o = Once();
    // The longer side goes from 256 to 128, a factor of one half, so the width goes from 144 to
    // 72.
    o.maxSide = 128;
    VideoStream stream(kFixture.string(), o);
    ASSERT_TRUE(stream.WaitForFrames(1, 20s));
    VideoStream::Frame f;
    ASSERT_TRUE(stream.TakeNextFrame(f));
    EXPECT_EQ(f.height, 128);
    EXPECT_EQ(f.width, 72);
}

TEST(Video, LoopingRunsTheTimesOnAcrossTheEnd) {
    VideoStream::Options o;
    o.loop = true;
    o.bufferedFrames = 4;
    VideoStream stream(kFixture.string(), o);
    double last = -1;
    int taken = 0;
    // 33 pictures cross the end of the clip twice, after the 15th and the 30th. Starting last at
    // -1 lets the first picture, at time 0, pass the strict comparison.
    while (taken < kFixtureFrames * 2 + 3) {
        ASSERT_TRUE(stream.WaitForFrames(1, 20s));
        VideoStream::Frame f;
        if (!stream.TakeNextFrame(f)) continue;
        EXPECT_GT(f.time, last);
        last = f.time;
        ++taken;
    }
    // The 33rd picture has index 32, so its time is 3.2 and not a time counted from the start of
    // the third round.
    EXPECT_NEAR(last, 0.1 * (kFixtureFrames * 2 + 2), 1e-6);
}

TEST(Video, BrokenAndRefusedSourcesFailWithAReason) {
    const fs::path dir = testfiles::FreshFolder("decant_video_", "broken");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened below.
    std::ofstream(dir / "junk.mp4") << std::string(3000, 'x');
    {
        // The fixture cut short in its middle: a real container with its pictures missing.
        std::ifstream in(kFixture, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Keeps the first third of the bytes, despite the file's name.
        std::ofstream(dir / "half.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    }
    // The concat entry names the good fixture, so its failure has to come from the form of the
    // source and not from the file behind it.
    const std::string sources[] = {
        (dir / "junk.mp4").string(), (dir / "missing.mp4").string(), "",
        "file:///etc/passwd",        "ftp://127.0.0.1/a.mp4",        "concat:" + kFixture.string(),
        (dir / "half.mp4").string(),
    };
    for (const std::string& source : sources) {
        VideoStream stream(source, Once());
        std::vector<VideoStream::Frame> frames = AllFrames(stream);
        // A cut-off file may still give its first pictures; everything else gives none and a reason.
        if (source.find("half") == std::string::npos) {
            EXPECT_EQ(stream.state(), VideoStream::State::Failed) << source;
            EXPECT_FALSE(stream.error().empty()) << source;
            EXPECT_TRUE(frames.empty()) << source;
        } else {
            // The final state is left unchecked here; the cut file only has to give fewer than all
            // 15 pictures.
            EXPECT_LT(static_cast<int>(frames.size()), kFixtureFrames);
        }
    }
    fs::remove_all(dir);
}

TEST(Video, StoppingMidStreamReturnsAtOnce) {
    VideoStream::Options o;
    o.loop = true;
    o.bufferedFrames = 2;
    auto stream = std::make_unique<VideoStream>(kFixture.string(), o);
    // Two pictures fill the queue of two and none is taken. Looping keeps the worker from simply
    // running out of video.
    ASSERT_TRUE(stream->WaitForFrames(2, 20s));
    stream.reset();  // the worker is blocked on a full queue: it must wake and end
    SUCCEED();
}

// Gives each test a player that draws into an Image on the same object. Log capture starts before
// the player exists and is emptied, so lines counted in a test come from that test alone.
class VideoPlayerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log::StartCapture();
        Log::ClearCaptured();
        obj = GameObject::Create("Video");
        image = obj->AddComponent<Image>();
        player = obj->AddComponent<VideoPlayer>();
        player->targetImage = image;
    }
    void TearDown() override {
        Log::StopCapture();
        EngineTest::TearDown();
    }
    GameObject* obj = nullptr;
    Image* image = nullptr;
    VideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerTest, PicturesFollowTheVideosRateOnTheFrameClock) {
    player->url = kFixture.string();
    player->isLooping = false;
    player->Play();
    // Frames advances the clock without waiting for the decoder, so the pictures have to be queued
    // first or the counts below would depend on decoding speed.
    ASSERT_TRUE(player->stream()->WaitForFrames(4, 20s));  // the queue holds four
    Frames(1);  // the first picture, at time 0
    ASSERT_NE(image->sprite.texture, nullptr);
    EXPECT_EQ(image->sprite.texture->width(), 144);
    EXPECT_EQ(image->sprite.texture->height(), 256);
    EXPECT_EQ(player->framesShown(), 1);
    // 60 frames a second against 10 pictures a second: a new picture every sixth frame.
    for (int picture = 1; picture < 6; ++picture) {
        // A picture lasts 0.1 s, which is six frames of 1/60 s: five frames leave the count as it
        // was and the sixth raises it.
        Frames(5);
        EXPECT_EQ(player->framesShown(), picture) << "not yet due";
        Frames(1);
        EXPECT_EQ(player->framesShown(), picture + 1);
        ASSERT_TRUE(player->stream()->WaitForFrames(3, 20s));
    }
    // 1 + 5 * 6 = 31 frames have run. The first showed time 0, so 30 steps of 1/60 s have passed.
    EXPECT_NEAR(player->time(), 0.5, 1e-4);
}

TEST_F(VideoPlayerTest, AVideoThatCannotOpenLogsOneLineAndReportsOnce) {
    int errors = 0;
    player->errorReceived = [&](const std::string&) { ++errors; };
    player->url = "/nowhere/at/all.mp4";
    player->Play();
    // Opening fails in real time, not on the frame clock, so each round waits up to 10 ms and then
    // runs a frame for the player to notice. 2000 rounds limit this to about 20 seconds.
    for (int i = 0; i < 2000 && errors == 0; ++i) {
        player->stream() && player->stream()->WaitForFrames(1, 10ms);
        Frames(1);
    }
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(player->isPlaying());
    int lines = 0;
    for (const std::string& l : Log::Captured())
        lines += l.find("Video could not be played (all.mp4)") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // More frames after the failure show that it is not reported again.
    Frames(10);
    EXPECT_EQ(errors, 1);
}

TEST_F(VideoPlayerTest, SoundStartsWhereThePicturesAreAndHidingStopsIt) {
    // A child of the video's object, so hiding that object hides the sound's object as well.
    auto* sound = GameObject::Create("Sound", obj)->AddComponent<AudioSource>();
    player->audioSource = sound;
    player->url = kFixture.string();
    player->Play();
    for (int i = 0; i < 2000 && !sound->isPlaying(); ++i) {
        player->stream()->WaitForFrames(4, 10ms);
        Frames(1);
    }
    ASSERT_TRUE(sound->isPlaying());
    ASSERT_NE(sound->clip, nullptr);
    EXPECT_EQ(sound->clip->channels(), 2);
    // 0.05 s is half the length of one picture, or three frames.
    EXPECT_NEAR(sound->time(), player->time(), 0.05);
    obj->SetActive(false);
    // Checked with no frame in between: stopping, and starting again below, must happen within
    // SetActive itself.
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(sound->isPlaying());
    obj->SetActive(true);
    EXPECT_TRUE(player->isPlaying()) << "shown again, it starts over";
}

}  // namespace
