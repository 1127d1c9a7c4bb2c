// The threads that make art while the game goes on: the music, the slowest to make, the shop's tile
// pictures and pictures asked for ahead of their first drawing. ArtAssets starts them and hands their
// work out; nothing here draws or plays.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/AudioClip.h"

class ArtWorkers {
public:
    // Hands the shop's tile pictures to the picture worker (once), once the frame asking ends.
    static void StartShopPictures();
    // Runs `job` on the picture worker (one thread, started on first use), after the jobs handed over
    // before it.
    static void MakePicture(std::function<void()> job);
    // Starts making the music on a thread of its own (once).
    static void StartMusic();
    // Whether the music is made (MusicTracks would not wait). Main thread only.
    static bool MusicReady();
    // The music, waiting for its thread when it is not done yet. Main thread only.
    static const std::vector<std::shared_ptr<AudioClip>>& MusicTracks();
};
