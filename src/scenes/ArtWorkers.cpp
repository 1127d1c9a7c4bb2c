// The art made while the game goes on, on the game's shared worker pool: the music, pictures asked for
// ahead (in the order asked) and the shop's tiles. The art functions are pure, so none of them shares
// anything with the main thread.
#include "scenes/ArtWorkers.h"

#include <mutex>

#include "art/Backgrounds.h"
#include "art/TubeArt.h"
#include "engine/MainThread.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "scenes/ArtAssets.h"

namespace {
using Clips = std::vector<std::shared_ptr<AudioClip>>;

// The music, made once. Nothing waits for it at the end: a game ends its process without, and
// anything else that ends normally (tests, tools) stops the pool, which waits for a track under way.
struct MusicJob {
    std::once_flag started;
    WorkerPool::Task<Clips> making;
    Clips clips;
    bool taken = false;
};
MusicJob& TheMusicJob() {
    static MusicJob job;
    return job;
}

// Pictures asked for ahead: a scene's few dozen small pictures, made one at a time in the order
// asked (the first drawn first), each before the pool's less urgent work.
WorkerPool::Lane& Pictures() {
    static WorkerPool::Lane lane(WorkerPool::Shared(), WorkerPool::Priority::High);
    return lane;
}
// The shop's tiles, one at a time and after everything else.
WorkerPool::Lane& ShopTiles() {
    static WorkerPool::Lane lane(WorkerPool::Shared(), WorkerPool::Priority::Low);
    return lane;
}

}  // namespace

WorkerPool::Task<PixelImage> ArtWorkers::MakePicture(std::function<PixelImage()> make) {
    return Pictures().Start(std::move(make));
}

void ArtWorkers::StartShopPictures() {
    static std::once_flag started;
    std::call_once(started, [] {
        World::Get().AtEndOfFrame([] {
            // Each goes to the renderer as soon as it is made: with no art cache to read it back
            // from (a browser) a tile would otherwise hold its pixels until the shop first opens.
            auto hand = [](std::shared_ptr<Texture> tile) {
                MainThread::Post([tile = std::move(tile)] { Renderer::UploadAhead(tile); });
            };
            // A job each, so a picture or an answer asked for meanwhile waits for one tile at most.
            for (int style = 0; style < TubeArt::StyleCount(); ++style)
                ShopTiles().Post([hand, style] { hand(ArtAssets::TubePreview(style)); });
            for (int id = 0; id < Backgrounds::Count(); ++id)
                ShopTiles().Post([hand, id] { hand(ArtAssets::BackgroundPreview(id)); });
        });
    });
}

void ArtWorkers::StartMusic() {
    MusicJob& job = TheMusicJob();
    std::call_once(job.started, [&job] {
        job.making = WorkerPool::Shared().Start<Clips>([] { return ArtAssets::LoadMusic(); },
                                                       WorkerPool::Priority::Low);
    });
}

bool ArtWorkers::MusicReady() {
    MusicJob& job = TheMusicJob();
    return job.taken || (job.making.valid() && job.making.ready());
}

const std::vector<std::shared_ptr<AudioClip>>& ArtWorkers::MusicTracks() {
    MusicJob& job = TheMusicJob();
    if (!job.taken) {
        StartMusic();
        job.clips = job.making.Take();
        job.making = {};  // the clips are held here only
        job.taken = true;
    }
    return job.clips;
}
