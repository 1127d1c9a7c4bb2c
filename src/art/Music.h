// The background music: calm tracks composed by rule from a chord loop and a seeded melody, played by
// synthesised pads, bass and mallets. Each starts and ends in silence so tracks can follow each other.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "art/SoundClipData.h"

class Music {
public:
    // Level of the tracks: their RMS, and the ceiling their loudest moments are rounded off under. The
    // game plays them at volume 0.25, which leaves them a few dB under the effects (which peak at -3 dB
    // at full volume but are short, so they sound about as loud).
    static constexpr float kLoudnessDb = -11.0f;
    static constexpr float kPeakDb = -1.0f;
    static std::vector<SoundClipData> MakeTracks();
    // One track at a time, so only one is ever in memory while the music is made.
    static int TrackCount();
    static SoundClipData MakeTrack(int index);
    // The same track handed to `put` a block of samples at a time, in order, without the whole of it
    // ever in memory (the cache writes it to its file this way). False when `put` refuses a block.
    static bool MakeTrack(int index, const std::function<bool(const float* samples, size_t n)>& put);
    // A track made as it is heard, a block at a time as its samples are asked for, where no file can
    // keep it: only a block of it is ever held, never the whole. Its loudness is measured once, here
    // (one pass over it); each hearing makes it again. Reads in order cost one more pass in all; a read
    // behind the last makes the track again from its start.
    class Track {
    public:
        explicit Track(int index);
        ~Track();
        Track(const Track&) = delete;
        Track& operator=(const Track&) = delete;
        size_t length() const;
        // Samples [first, first + count) into `out`, exactly as MakeTrack makes them; past the end,
        // silence.
        void Read(size_t first, size_t count, float* out);

    private:
        struct State;
        std::unique_ptr<State> state_;
    };
    // Its length in samples and its name, known before it is made.
    static size_t TrackLength(int index);
    static std::string TrackName(int index);
};
