// The calls into the page's sound code (web/audio.js).
#include "engine/WebAudio.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/AudioClip.h"

namespace {
bool g_open = false;
int g_nextVoice = 0;
int g_written = 0;  // mixed frames handed to the page, ever (the page's debug counter)
// The clip of each voice the page plays, until it is stopped: the page reads it as it goes. The mixer
// holds the clip itself for longer than that.
std::unordered_map<int, const AudioClip*> g_voices;
std::vector<float> g_piece;  // the samples last read for the page
constexpr int kPieceFrames = 16384;
}  // namespace

bool WebAudio::Open() {
    if (!g_open)
        g_open = EM_ASM_INT({ return typeof decantSoundOpen == 'function' ? decantSoundOpen() : 0; }) != 0;
    return g_open;
}

void WebAudio::Close() {
    if (!g_open) return;
    g_open = false;
    g_voices.clear();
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
    return clip.frames() > 0;
}

int WebAudio::StartVoice(const AudioClip& clip, double seconds, float gain, bool loop, double speed,
                         int fadeInFrames) {
    if (!g_open || !CanVoice(clip)) return 0;
    const int voice = ++g_nextVoice;
    g_voices[voice] = &clip;
    EM_ASM(
        {
            decantSoundVoice({
                op : 'start',
                id : $0,
                frames : $1,
                channels : $2,
                rate : $3,
                at : $4,
                gain : $5,
                loop : !!$6,
                speed : $7,
                fade : $8
            });
        },
        voice, clip.frames(), clip.channels(), clip.sampleRate(), seconds * clip.sampleRate(), gain,
        loop ? 1 : 0, speed, fadeInFrames);
    return voice;
}

void WebAudio::SetVoiceGain(int voice, float gain) {
    if (!g_open || voice == 0) return;
    EM_ASM({ decantSoundVoice({op : 'gain', id : $0, gain : $1}); }, voice, gain);
}

void WebAudio::StopVoice(int voice, int fadeFrames, bool atItsEnd) {
    if (!g_open || voice == 0) return;
    g_voices.erase(voice);
    EM_ASM({ decantSoundVoice({op : 'stop', id : $0, fade : $1, finish : !!$2}); }, voice, fadeFrames,
           atItsEnd ? 1 : 0);
}

// The page asks for a voice's samples as it plays them: `frames` frames (at most a piece's worth) from
// frame `first`, interleaved, read from the clip (a track made as it is heard is made here). Null once
// the voice is stopped.
extern "C" EMSCRIPTEN_KEEPALIVE const float* decant_sound_piece(int voice, int first, int frames) {
    const auto it = g_voices.find(voice);
    if (it == g_voices.end()) return nullptr;
    const AudioClip& clip = *it->second;
    frames = std::clamp(frames, 0, kPieceFrames);
    g_piece.resize(static_cast<size_t>(kPieceFrames) * static_cast<size_t>(clip.channels()));
    clip.Read(first, frames, g_piece.data());
    return g_piece.data();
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
