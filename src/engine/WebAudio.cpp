// The calls into the page's sound code (web/audio.js).
#include "engine/WebAudio.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/AudioClip.h"

namespace {
bool g_open = false;
int g_nextVoice = 0;
int g_written = 0;  // mixed frames handed to the page, ever (the page's debug counter)
}  // namespace

bool WebAudio::Open() {
    if (!g_open)
        g_open = EM_ASM_INT({ return typeof decantSoundOpen == 'function' ? decantSoundOpen() : 0; }) != 0;
    return g_open;
}

void WebAudio::Close() {
    if (!g_open) return;
    g_open = false;
    EM_ASM({
        if (typeof decantSoundClose == 'function') decantSoundClose();
    });
}

int WebAudio::queuedFrames() {
    if (!g_open) return 0;
    return EM_ASM_INT({ return decantSoundQueued(); });
}

void WebAudio::Queue(const float* stereo, int frames) {
    if (!g_open || frames <= 0) return;
    g_written += frames;
    EM_ASM({ decantSoundQueue($0, $1); }, stereo, frames);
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

// The page's debug counter for its sound (the tests and the benchmark read it).
extern "C" EMSCRIPTEN_KEEPALIVE int decant_sound_written() {
    return g_written;
}
#else
bool WebAudio::Open() {
    return false;
}
void WebAudio::Close() {}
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
