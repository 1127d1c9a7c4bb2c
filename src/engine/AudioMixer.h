// AudioMixer: the one mixer behind every AudioSource. Once a frame it advances the playing sources by
// the frame's unscaled time and, when an output listens, mixes exactly that much sound for it: the SDL
// audio device (queued from the main thread) and/or a capture for tests. Without either it is silent.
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

private:
    friend class AudioSource;
    static void Register(AudioSource* source);
    // A sound cut off mid-clip fades out over `frames` output frames instead of clicking.
    static void AddTail(std::shared_ptr<AudioClip> clip, double position, float gain, double speed,
                        int frames);
};
