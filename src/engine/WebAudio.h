// The browser build's sound output, through Web Audio on the browser's own audio thread (web/audio.js):
// the effects the mixer makes are handed over a frame at a time while one sounds, each piece scheduled
// right after the last; a long clip (the music) is played by the page itself, a few seconds at a time
// read from the clip as it goes (a track made as it is heard is made then), so the game's loop has no
// part in it. Nothing on the desktop.
#pragma once

class AudioClip;

class WebAudio {
public:
    // Opens the page's audio context; false (with nothing open) where the browser has none.
    static bool Open();
    static void Close();

    // Mixed frames handed over that have not been heard yet.
    static int queuedFrames();
    // Hands over `frames` mixed frames (interleaved stereo at the mixer's rate), to play right after
    // those handed over before (or a moment from now, when those are over).
    static void Queue(const float* stereo, int frames);

    // True when the page can play `clip` itself: it has samples to read.
    static bool CanVoice(const AudioClip& clip);
    // Starts playing `clip` in the page from `seconds` in, at `gain`, `speed` times its own rate,
    // fading in over `fadeInFrames` (a start mid-clip). Returns the voice's number. The clip must live
    // until the voice is stopped: the page reads it a few seconds ahead as it plays, on this thread.
    static int StartVoice(const AudioClip& clip, double seconds, float gain, bool loop, double speed,
                          int fadeInFrames);
    static void SetVoiceGain(int voice, float gain);
    // Stops a voice: over `fadeFrames`, or, with `atItsEnd` (the clip ran out on the game's clock too),
    // letting it finish by itself unless more than a moment is left.
    static void StopVoice(int voice, int fadeFrames, bool atItsEnd);
};
