// AudioMixer: the source registry, the mix and the SDL device queue. The device is fed from the main
// thread with SDL_QueueAudio (no callback), so sources are never touched off the main thread. In a
// browser the page's Web Audio code (WebAudio) takes the mix and plays the music sources by itself.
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
#include "engine/WebAudio.h"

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

// A source the page plays by itself, as it was when its voice started.
struct Voice {
    Handle<AudioSource> source;
    std::shared_ptr<AudioClip> clip;
    int id;
    int starts;
    float gain;
    bool loop;
    float pitch;
};
// The clip of a voice just stopped, held a moment after (the page reads it ahead while it plays).
struct Kept {
    std::shared_ptr<AudioClip> clip;
    double seconds;
};

struct MixerState {
    std::vector<Handle<AudioSource>> sources;
    std::vector<Tail> tails;
    std::function<void(const float*, int)> capture;
    std::vector<float> buffer;
    double pendingFrames = 0;  // fractional sample frames carried between frames
    SDL_AudioDeviceID device = 0;
    bool web = false;  // the output is the page's Web Audio code (WebAudio)
    std::vector<Voice> voices;
    std::vector<Kept> kept;
    int voicesEnded = 0;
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

// Hands a frame's mix to an output holding `queued` frames, through `queue(stereo, frames)`. An output
// that ran dry (a long frame) first gets a small cushion of silence before the new sound; one that runs
// ahead (a frame clock faster than real time) drops what does not fit.
template <class Queue>
void Feed(int queued, const std::vector<float>& mix, int frames, Queue queue) {
    if (queued == 0) {
        const std::vector<float> silence(static_cast<size_t>(kPrefillFrames) * 2, 0.0f);
        queue(silence.data(), kPrefillFrames);
        queued = kPrefillFrames;
    }
    const int take = std::clamp(kMaxQueuedFrames - queued, 0, frames);
    if (take > 0) queue(mix.data(), take);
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
#ifdef __EMSCRIPTEN__
    // A browser's own sound, apart from SDL's (whose output runs on the page's thread).
    State().web = WebAudio::Open();
    if (State().web)
        Log::Info("audio: device open (Web Audio, 44100 Hz stereo)");
    else
        Log::Warning("audio: no sound device (the browser has no Web Audio); playing silently");
    return;
#endif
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
    if (s.web) {
        for (const Voice& v : s.voices) WebAudio::StopVoice(v.id, AudioSource::kDeclickFrames, false);
        WebAudio::Close();
        s.web = false;
    }
    s.voices.clear();
    s.kept.clear();
    if (s.device != 0) {
        SDL_ClearQueuedAudio(s.device);
        SDL_CloseAudioDevice(s.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.device = 0;
    }
}

bool AudioMixer::deviceOpen() {
    return State().device != 0 || State().web;
}

int AudioMixer::queuedFrames() {
    if (State().web) return WebAudio::queuedFrames();
    const SDL_AudioDeviceID device = State().device;
    return device == 0 ? 0 : static_cast<int>(SDL_GetQueuedAudioSize(device) / kBytesPerFrame);
}

void AudioMixer::SetCapture(std::function<void(const float* stereo, int frames)> capture) {
    State().capture = std::move(capture);
}

void AudioMixer::AddTail(std::shared_ptr<AudioClip> clip, double position, float gain, double speed,
                         int frames) {
    MixerState& s = State();
    if (!clip || frames <= 0 || (s.device == 0 && !s.web && !s.capture)) return;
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

int AudioMixer::mixedCount() {
    int n = 0;
    for (const auto& h : State().sources)
        if (AudioSource* src = h.get(); src && src->isPlaying() && !PlaysItself(*src)) ++n;
    return n;
}

bool AudioMixer::PlaysItself(const AudioSource& source) {
    return State().web && source.ownVoice && source.clip && WebAudio::CanVoice(*source.clip);
}

double AudioMixer::secondsToOwnVoiceEnd() {
    double soonest = -1;
    for (const Voice& v : State().voices) {
        const AudioSource* src = v.source.get();
        if (!src || src->loop || !(src->pitch > 0)) continue;
        const double left = std::max(0.0, (v.clip->length() - src->position_) / src->pitch);
        if (soonest < 0 || left < soonest) soonest = left;
    }
    return soonest;
}

int AudioMixer::ownVoicesEnded() {
    return State().voicesEnded;
}

// Keeps the page's voices in step with the sources it plays: a source stopped, restarted, seeked or
// given another clip ends its voice (a stop cut short fades as a tail would); a source still to be heard
// starts one at its play position (`startNew`), and a volume change follows. Called before the sources
// advance, so a voice starts where its source is heard from, and after, to see the ends they reached.
void AudioMixer::SyncVoices(double seconds, bool startNew) {
    MixerState& s = State();
    for (Kept& k : s.kept) k.seconds -= seconds;
    s.kept.erase(std::remove_if(s.kept.begin(), s.kept.end(), [](const Kept& k) { return k.seconds <= 0; }),
                 s.kept.end());
    const float master = std::clamp(masterVolume, 0.0f, 1.0f);
    for (size_t i = 0; i < s.voices.size();) {
        Voice& v = s.voices[i];
        AudioSource* src = v.source.get();
        const bool same = src && src->state_ == AudioSource::State::Playing && src->clip == v.clip &&
                          src->starts_ == v.starts && src->loop == v.loop && src->pitch == v.pitch &&
                          PlaysItself(*src);
        if (same) {
            const float gain = std::clamp(src->volume, 0.0f, 1.0f) * master;
            if (gain != v.gain) WebAudio::SetVoiceGain(v.id, gain);
            v.gain = gain;
            ++i;
            continue;
        }
        const bool atItsEnd = src && !src->isPlaying() && src->ended_ && src->starts_ == v.starts;
        WebAudio::StopVoice(v.id, AudioSource::kDeclickFrames, atItsEnd);
        if (atItsEnd) ++s.voicesEnded;
        s.kept.push_back({std::move(v.clip), 1.0});
        s.voices.erase(s.voices.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!startNew) return;
    for (const auto& h : s.sources) {
        AudioSource* src = h.get();
        if (!src || src->state_ != AudioSource::State::Playing || !src->isActiveAndEnabled() ||
            !PlaysItself(*src))
            continue;
        if (std::any_of(s.voices.begin(), s.voices.end(),
                        [src](const Voice& v) { return v.source.get() == src; }))
            continue;
        const float gain = std::clamp(src->volume, 0.0f, 1.0f) * master;
        const int id =
            WebAudio::StartVoice(*src->clip, src->position_, gain, src->loop, std::max(0.0f, src->pitch),
                                 src->position_ > 0 ? AudioSource::kDeclickFrames : 0);
        s.voices.push_back(
            {Handle<AudioSource>(src), src->clip, id, src->starts_, gain, src->loop, src->pitch});
    }
}

void AudioMixer::Step() {
    MixerState& s = State();
    const double seconds = Time::unscaledDeltaTime;
    const bool mixing = s.device != 0 || s.web || s.capture;
    int frames = 0;
    if (mixing) {
        s.pendingFrames += seconds * kSampleRate;
        frames = static_cast<int>(s.pendingFrames);
        s.pendingFrames -= frames;
        s.buffer.assign(static_cast<size_t>(frames) * 2, 0.0f);
    }

    if (s.web) SyncVoices(seconds, true);
    // Rendering runs no game code, so the list cannot change under this loop.
    int mixed = 0;
    for (const auto& h : s.sources) {
        AudioSource* src = h.get();
        if (!src) continue;
        if (!src->isActiveAndEnabled()) {
            src->Stop();
            continue;
        }
        const bool here = !PlaysItself(*src);
        if (here && src->isPlaying()) ++mixed;
        src->Render(seconds, mixing && here ? s.buffer.data() : nullptr, frames, kSampleRate);
    }
    if (s.web) SyncVoices(0, false);
    s.sources.erase(std::remove_if(s.sources.begin(), s.sources.end(),
                                   [](const Handle<AudioSource>& h) {
                                       AudioSource* src = h.get();
                                       if (src && src->isPlaying()) return false;
                                       if (src) src->registered_ = false;
                                       return true;
                                   }),
                    s.sources.end());
    if (!mixing) return;
    const bool tails = !s.tails.empty();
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
    if (s.web) {
        // The page clips the effects and the music it adds to them as one.
        for (float& v : s.buffer) v *= master;
    } else {
        for (float& v : s.buffer) v = SoftClip(v * master);
    }
    if (s.capture) s.capture(s.buffer.data(), frames);
    if (s.web && (mixed > 0 || tails)) {
        // Only while effects sound: between them nothing is handed over and the page plays the music
        // alone, with nothing asked of the game's loop.
        Feed(WebAudio::queuedFrames(), s.buffer, frames, WebAudio::Queue);
    }
    if (s.device != 0) {
        const SDL_AudioDeviceID device = s.device;
        Feed(static_cast<int>(SDL_GetQueuedAudioSize(device) / kBytesPerFrame), s.buffer, frames,
             [device](const float* stereo, int n) {
                 SDL_QueueAudio(device, stereo, static_cast<Uint32>(n * kBytesPerFrame));
             });
    }
}
