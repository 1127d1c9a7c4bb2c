// The background music: calm tracks composed by rule from a chord loop and a seeded melody, played by
// synthesised pads, bass and mallets. Each starts and ends in silence so tracks can follow each other.
#pragma once
#include <vector>

#include "art/SoundClipData.h"

class Music {
public:
    // Peak level of the tracks; the game also plays them at volume 0.25.
    static constexpr float kPeakDb = -6.0f;
    static std::vector<SoundClipData> MakeTracks();
    // One track at a time, so only one is ever in memory while the music is made.
    static int TrackCount();
    static SoundClipData MakeTrack(int index);
};
