// The work that makes art while the game goes on, on the game's shared worker pool: the music, the
// slowest to make, the shop's tile pictures and pictures asked for ahead of their first drawing.
// ArtAssets hands its work out here; nothing here draws or plays.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "art/PixelImage.h"
#include "engine/AudioClip.h"
#include "engine/services/WorkerPool.h"

class ArtWorkers {
public:
    // Hands the shop's tile pictures to the pool (once), once the frame asking ends: one tile at a time,
    // after anything more urgent.
    static void StartShopPictures();
    // Makes a picture asked for ahead, after the ones asked for before it and before less urgent work;
    // Get or Take makes it on the asking thread when the pool has not started it yet.
    static WorkerPool::Task<PixelImage> MakePicture(std::function<PixelImage()> make);
    // Starts making the music on the pool (once), after anything more urgent; it steps aside for
    // what is asked for meanwhile.
    static void StartMusic();
    // Whether the music is made (MusicTracks would not wait). Main thread only.
    static bool MusicReady();
    // The music: made here when the pool has not started it, waited for when it has. Main thread only.
    static const std::vector<std::shared_ptr<AudioClip>>& MusicTracks();
};
