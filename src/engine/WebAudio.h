// The browser build's sound output: an audio worklet of the game's own (web/audio.js) on the browser's
// audio thread. Effects are mixed on the main thread into a ring in shared memory that the worklet
// reads; a long clip held in memory (the music) is played by the worklet itself, straight from the
// clip's samples, so the page's thread has nothing to do while only music plays. Nothing on the desktop.
#pragma once

class AudioClip;

class WebAudio {
public:
    static constexpr int kRate = 44100;  // the ring's rate: the mixer's own (interleaved stereo floats)

    // Opens the page's audio context and its worklet; false (with nothing open) where the browser has
    // neither. Sound starts once the worklet is loaded, a few milliseconds later.
    static bool Open();
    static void Close();
    static bool isOpen();

    // Mixed frames written to the ring that the worklet has not played yet.
    static int queuedFrames();
    // Adds `frames` mixed frames, as many as the ring has room for.
    static void Queue(const float* stereo, int frames);

    // True when the worklet can play `clip` itself: its samples are held in memory.
    static bool CanVoice(const AudioClip& clip);
    // Starts playing `clip` on the worklet from `seconds` in, at `gain`, `speed` times its own rate,
    // fading in over `fadeInFrames` (a start mid-clip). Returns the voice's number. The clip's samples
    // must stay where they are until a moment after the voice is stopped.
    static int StartVoice(const AudioClip& clip, double seconds, float gain, bool loop, double speed,
                          int fadeInFrames);
    static void SetVoiceGain(int voice, float gain);
    // Stops a voice: over `fadeFrames`, or, with `atItsEnd` (the clip ran out on the game's clock too),
    // letting it finish by itself unless more than a moment is left.
    static void StopVoice(int voice, int fadeFrames, bool atItsEnd);
};
