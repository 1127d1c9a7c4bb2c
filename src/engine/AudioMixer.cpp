// AudioMixer: the source registry, the mix and the SDL device queue. The device is fed from the main
// thread with SDL_QueueAudio (no callback), so sources are never touched off the main thread.
#include "engine/AudioMixer.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace {
constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(float));
// The device queue is kept between a small cushion and ~100 ms: more would make sounds lag the game,
// less risks gaps after a slow frame.
constexpr int kMaxQueuedFrames = AudioMixer::kSampleRate / 10;
constexpr int kPrefillFrames = AudioMixer::kSampleRate * 3 / 100;

struct Tail {
    std::shared_ptr<AudioClip> clip;
    double position;
    float gain;
    double speed;
    int left, total;
};

struct MixerState {
    std::vector<Handle<AudioSource>> sources;
    std::vector<Tail> tails;
    std::function<void(const float*, int)> capture;
    std::vector<float> buffer;
    double pendingFrames = 0;  // fractional sample frames carried between frames
    SDL_AudioDeviceID device = 0;
};

MixerState& State() {
    static MixerState state;
    return state;
}

// Linear up to the knee, then bends smoothly toward ±1 so loud overlaps never wrap or crack.
float SoftClip(float x) {
    constexpr float kKnee = 0.75f;
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float bent = kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
    return x < 0 ? -bent : bent;
}

void QueueSilence(SDL_AudioDeviceID device, int frames) {
    std::vector<float> silence(static_cast<size_t>(frames) * 2, 0.0f);
    SDL_QueueAudio(device, silence.data(), static_cast<Uint32>(frames * kBytesPerFrame));
}
}  // namespace

// The system sound libraries print their own complaints on stderr when there is no card; the mixer says
// what matters in one line, so their chatter is held back while the device opens.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

void AudioMixer::Init(bool tryDevice) {
    Shutdown();
    if (!tryDevice) return;
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // queue mode
    SDL_AudioSpec have{};
    {
        QuietStderr quiet;
        subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (subsystem) device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!subsystem) {
        Log::Warning(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
        return;
    }
    if (device == 0) {
        Log::Warning(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    State().device = device;
    QueueSilence(device, kPrefillFrames);
    SDL_PauseAudioDevice(device, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("audio: device open (") + (driver ? driver : "unknown") + ", 44100 Hz stereo)");
}

void AudioMixer::Shutdown() {
    MixerState& s = State();
    s.capture = nullptr;
    s.pendingFrames = 0;
    s.tails.clear();
    if (s.device != 0) {
        SDL_ClearQueuedAudio(s.device);
        SDL_CloseAudioDevice(s.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.device = 0;
    }
}

bool AudioMixer::deviceOpen() {
    return State().device != 0;
}

int AudioMixer::queuedFrames() {
    const SDL_AudioDeviceID device = State().device;
    return device == 0 ? 0 : static_cast<int>(SDL_GetQueuedAudioSize(device) / kBytesPerFrame);
}

void AudioMixer::SetCapture(std::function<void(const float* stereo, int frames)> capture) {
    State().capture = std::move(capture);
}

void AudioMixer::AddTail(std::shared_ptr<AudioClip> clip, double position, float gain, double speed,
                         int frames) {
    MixerState& s = State();
    if (!clip || frames <= 0 || (s.device == 0 && !s.capture)) return;
    s.tails.push_back({std::move(clip), position, gain, speed, frames, frames});
}

void AudioMixer::Register(AudioSource* source) {
    if (source->registered_) return;
    source->registered_ = true;
    State().sources.push_back(Handle<AudioSource>(source));
}

int AudioMixer::playingCount() {
    int n = 0;
    for (const auto& h : State().sources)
        if (AudioSource* src = h.get(); src && src->isPlaying()) ++n;
    return n;
}

void AudioMixer::Step() {
    MixerState& s = State();
    const double seconds = Time::unscaledDeltaTime;
    const bool mixing = s.device != 0 || s.capture;
    int frames = 0;
    if (mixing) {
        s.pendingFrames += seconds * kSampleRate;
        frames = static_cast<int>(s.pendingFrames);
        s.pendingFrames -= frames;
        s.buffer.assign(static_cast<size_t>(frames) * 2, 0.0f);
    }

    // Rendering runs no game code, so the list cannot change under this loop.
    for (const auto& h : s.sources) {
        AudioSource* src = h.get();
        if (!src) continue;
        if (!src->isActiveAndEnabled()) {
            src->Stop();
            continue;
        }
        src->Render(seconds, mixing ? s.buffer.data() : nullptr, frames, kSampleRate);
    }
    s.sources.erase(std::remove_if(s.sources.begin(), s.sources.end(),
                                   [](const Handle<AudioSource>& h) {
                                       AudioSource* src = h.get();
                                       if (src && src->isPlaying()) return false;
                                       if (src) src->registered_ = false;
                                       return true;
                                   }),
                    s.sources.end());
    if (!mixing) return;
    for (Tail& tail : s.tails) {
        const double rate = tail.clip->sampleRate(), step = tail.speed / kSampleRate;
        for (int i = 0; i < frames && tail.left > 0; ++i, --tail.left, tail.position += step) {
            const float fade = tail.gain * static_cast<float>(tail.left) / static_cast<float>(tail.total);
            const int at = static_cast<int>(tail.position * rate);
            for (int ch = 0; ch < 2; ++ch) s.buffer[2 * i + ch] += fade * tail.clip->Sample(at, ch);
        }
    }
    s.tails.erase(std::remove_if(s.tails.begin(), s.tails.end(), [](const Tail& t) { return t.left <= 0; }),
                  s.tails.end());

    const float master = std::clamp(masterVolume, 0.0f, 1.0f);
    for (float& v : s.buffer) v = SoftClip(v * master);
    if (s.capture) s.capture(s.buffer.data(), frames);
    if (s.device != 0) {
        int queued = static_cast<int>(SDL_GetQueuedAudioSize(s.device) / kBytesPerFrame);
        if (queued == 0) {
            // The device ran dry (a long frame): rebuild a small cushion before the new sound.
            QueueSilence(s.device, kPrefillFrames);
            queued = kPrefillFrames;
        }
        // Running ahead of the device (a frame clock faster than real time): drop what does not fit.
        const int take = std::clamp(kMaxQueuedFrames - queued, 0, frames);
        if (take > 0) SDL_QueueAudio(s.device, s.buffer.data(), static_cast<Uint32>(take * kBytesPerFrame));
    }
}
