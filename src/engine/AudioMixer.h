// AudioMixer: the one mixer behind every AudioSource. Once a frame it advances the playing sources by
// the frame's unscaled time and, when an output listens, mixes exactly that much sound for it: the SDL
// audio device (queued from the main thread) and/or a capture for tests. Without either it is silent.
// In a browser the output is the page's audio worklet (WebAudio), which plays the music by itself.
#pragma once
#include <functional>
#include <memory>

class AudioClip;
class AudioSource;

class AudioMixer {
public:
    static constexpr int kSampleRate = 44100;  // output: float32 stereo

    // Scales everything mixed, 0..1.
    static inline float masterVolume = 1.0f;

    // With `tryDevice`, opens the default sound device; when that fails, logs one line and stays silent.
    static void Init(bool tryDevice);
    // Once per frame, at its end (a World frame-end hook): advances by Time::unscaledDeltaTime.
    static void Step();
    // Closes the device (sources keep their logical state) and drops the capture.
    static void Shutdown();
    static bool deviceOpen();
    // Sample frames waiting in the device queue (0 without a device).
    static int queuedFrames();

    // Receives every mixed buffer (interleaved stereo, after master volume and soft clipping), with or
    // without a device. An empty function removes it.
    static void SetCapture(std::function<void(const float* stereo, int frames)> capture);

    // Live sources that are playing or waiting on a delay.
    static int playingCount();
    // Of those, the ones mixed here (every one, except those the platform plays by itself).
    static int mixedCount();
    // Seconds (on the frame clock) until the first sound the platform plays by itself reaches its end,
    // or a negative number when none is to end; and how many such sounds have ended so far. A browser's
    // resting loop wakes for these, so the game follows a track's end at once.
    static double secondsToOwnVoiceEnd();
    static int ownVoicesEnded();

private:
    friend class AudioSource;
    static void Register(AudioSource* source);
    // True when `source` is played by the platform, not mixed here (see AudioSource::ownVoice).
    static bool PlaysItself(const AudioSource& source);
    static void SyncVoices(double seconds, bool startNew);
    // A sound cut off mid-clip fades out over `frames` output frames instead of clicking.
    static void AddTail(std::shared_ptr<AudioClip> clip, double position, float gain, double speed,
                        int frames);
};
