// The worklet's shared ring and the calls into the page's sound code (web/audio.js).
#include "engine/WebAudio.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/AudioClip.h"

namespace {
// A power of two, comfortably more than the mixer ever queues (a tenth of a second and a cushion).
constexpr int kRingFrames = 8192;

// Read by the worklet through the shared WebAssembly memory: the counters as 32-bit integers (they
// wrap; only their differences count), then the samples.
struct Shared {
    std::atomic<int32_t> written{0};  // frames the mixer wrote, ever
    std::atomic<int32_t> read{0};     // frames the worklet played, ever
    std::atomic<int32_t> quanta{0};   // the worklet's turns (one per 128 output frames)
    std::atomic<int32_t> voices{0};   // voices sounding at its last turn
    std::atomic<int32_t> level{0};    // the loudest sample of its last turn, in 16-bit steps
    int32_t spare[3] = {};
    float ring[kRingFrames * 2] = {};
};
alignas(16) Shared g_shared;
bool g_open = false;
int g_nextVoice = 0;
}  // namespace

bool WebAudio::Open() {
    if (g_open) return true;
    g_shared.read.store(g_shared.written.load());
    g_open = EM_ASM_INT({ return typeof decantSoundOpen == 'function' ? decantSoundOpen($0, $1, $2) : 0; },
                        &g_shared, g_shared.ring, kRingFrames) != 0;
    return g_open;
}

void WebAudio::Close() {
    if (!g_open) return;
    g_open = false;
    EM_ASM({
        if (typeof decantSoundClose == 'function') decantSoundClose();
    });
}

bool WebAudio::isOpen() {
    return g_open;
}

int WebAudio::queuedFrames() {
    if (!g_open) return 0;
    return std::clamp(g_shared.written.load() - g_shared.read.load(std::memory_order_acquire), 0,
                      kRingFrames);
}

void WebAudio::Queue(const float* stereo, int frames) {
    if (!g_open || frames <= 0) return;
    const int32_t written = g_shared.written.load(std::memory_order_relaxed);
    const int take = std::min(frames, kRingFrames - queuedFrames());
    for (int i = 0; i < take; ++i) {
        const int at = static_cast<int>(static_cast<uint32_t>(written + i) & (kRingFrames - 1));
        g_shared.ring[2 * at] = stereo[2 * i];
        g_shared.ring[2 * at + 1] = stereo[2 * i + 1];
    }
    g_shared.written.store(written + take, std::memory_order_release);
}

bool WebAudio::CanVoice(const AudioClip& clip) {
    return !clip.streamed() && clip.frames() > 0 && (!clip.samples16().empty() || !clip.samples().empty());
}

int WebAudio::StartVoice(const AudioClip& clip, double seconds, float gain, bool loop, double speed,
                         int fadeInFrames) {
    if (!g_open || !CanVoice(clip)) return 0;
    const int voice = ++g_nextVoice;
    const bool sixteen = !clip.samples16().empty();
    const void* samples = sixteen ? static_cast<const void*>(clip.samples16().data())
                                  : static_cast<const void*>(clip.samples().data());
    EM_ASM(
        {
            decantSoundVoice({
                op : 'start',
                id : $0,
                ptr : $1,
                bits : $2,
                frames : $3,
                channels : $4,
                rate : $5,
                at : $6,
                gain : $7,
                loop : !!$8,
                speed : $9,
                fade : $10
            });
        },
        voice, samples, sixteen ? 16 : 32, clip.frames(), clip.channels(), clip.sampleRate(),
        seconds * clip.sampleRate(), gain, loop ? 1 : 0, speed, fadeInFrames);
    return voice;
}

void WebAudio::SetVoiceGain(int voice, float gain) {
    if (!g_open || voice == 0) return;
    EM_ASM({ decantSoundVoice({op : 'gain', id : $0, gain : $1}); }, voice, gain);
}

void WebAudio::StopVoice(int voice, int fadeFrames, bool atItsEnd) {
    if (!g_open || voice == 0) return;
    EM_ASM({ decantSoundVoice({op : 'stop', id : $0, fade : $1, finish : !!$2}); }, voice, fadeFrames,
           atItsEnd ? 1 : 0);
}

// The page's debug counters for its sound (the tests read them).
extern "C" {
EMSCRIPTEN_KEEPALIVE int decant_sound_written() {
    return g_shared.written.load();
}
EMSCRIPTEN_KEEPALIVE int decant_sound_quanta() {
    return g_shared.quanta.load();
}
EMSCRIPTEN_KEEPALIVE int decant_sound_voices() {
    return g_shared.voices.load();
}
EMSCRIPTEN_KEEPALIVE int decant_sound_level() {
    return g_shared.level.load();
}
}
#else
bool WebAudio::Open() {
    return false;
}
void WebAudio::Close() {}
bool WebAudio::isOpen() {
    return false;
}
int WebAudio::queuedFrames() {
    return 0;
}
void WebAudio::Queue(const float*, int) {}
bool WebAudio::CanVoice(const AudioClip&) {
    return false;
}
int WebAudio::StartVoice(const AudioClip&, double, float, bool, double, int) {
    return 0;
}
void WebAudio::SetVoiceGain(int, float) {}
void WebAudio::StopVoice(int, int, bool) {}
#endif
