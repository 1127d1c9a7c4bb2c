// The threads that make art while the game goes on: the music, the slowest to make, and the shop's
// tile pictures. ArtAssets starts them and hands their work out; nothing here draws or plays.
#pragma once
#include <memory>
#include <vector>

#include "engine/AudioClip.h"

class ArtWorkers {
public:
    // Starts making the shop's tile pictures on a worker (once).
    static void StartShopPictures();
    // Starts making the music on a thread of its own (once).
    static void StartMusic();
    // Whether the music is made (MusicTracks would not wait). Main thread only.
    static bool MusicReady();
    // The music, waiting for its thread when it is not done yet. Main thread only.
    static const std::vector<std::shared_ptr<AudioClip>>& MusicTracks();
};
