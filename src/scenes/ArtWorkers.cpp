// The threads that make art while the game goes on: the music on a thread of its own, pictures asked for
// ahead (the shop's tiles among them) on another. The art functions are pure, so none of
// them shares anything with the main thread.
#include "scenes/ArtWorkers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "art/Backgrounds.h"
#include "art/TubeArt.h"
#include "engine/MainThread.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "scenes/ArtAssets.h"

namespace {
// The music is made on a thread of its own. The game ends its process without waiting for it; anything
// else that ends normally (tests, tools) waits here, before the music's own data is torn down.
struct MusicJob {
    std::once_flag started;
    std::shared_future<std::vector<std::shared_ptr<AudioClip>>> pending;
    std::vector<std::shared_ptr<AudioClip>> clips;
    bool taken = false;
    std::thread worker;
    ~MusicJob() {
        if (worker.joinable()) worker.join();
    }
};
MusicJob& TheMusicJob() {
    static MusicJob job;
    return job;
}

// One thread for pictures asked for ahead: a scene's few dozen small pictures, made in the order asked.
// Anything that ends normally (tests, tools) finishes what was handed over before it stops.
struct PictureQueue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread worker;
    ~PictureQueue() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }
};
PictureQueue& Pictures() {
    static PictureQueue queue;
    return queue;
}

}  // namespace

void ArtWorkers::MakePicture(std::function<void()> job) {
    PictureQueue& q = Pictures();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.jobs.push_back(std::move(job));
        if (!q.worker.joinable()) q.worker = std::thread([&q] { q.Run(); });
    }
    q.wake.notify_one();
}

void ArtWorkers::StartShopPictures() {
    static std::once_flag started;
    std::call_once(started, [] {
        // On the picture worker, behind the pictures the scene being built asks for: those are drawn
        // first. A thread of its own would be one more browser worker held for a moment's work.
        World::Get().AtEndOfFrame([] {
            MakePicture([] {
                // Each goes to the renderer as soon as it is made: with no art cache to read it back
                // from (a browser) a tile would otherwise hold its pixels until the shop first opens.
                auto hand = [](std::shared_ptr<Texture> tile) {
                    MainThread::Post([tile = std::move(tile)] { Renderer::UploadAhead(tile); });
                };
                for (int style = 0; style < TubeArt::StyleCount(); ++style)
                    hand(ArtAssets::TubePreview(style));
                for (int id = 0; id < Backgrounds::Count(); ++id) hand(ArtAssets::BackgroundPreview(id));
            });
        });
    });
}

void ArtWorkers::StartMusic() {
    MusicJob& job = TheMusicJob();
    std::call_once(job.started, [&job] {
        auto made = std::make_shared<std::promise<std::vector<std::shared_ptr<AudioClip>>>>();
        job.pending = made->get_future().share();
        job.worker = std::thread([made] { made->set_value(ArtAssets::LoadMusic()); });
    });
}

// Main thread only, like MusicTracks.
bool ArtWorkers::MusicReady() {
    MusicJob& job = TheMusicJob();
    if (job.taken) return true;
    const bool ready =
        job.pending.valid() && job.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    // Its thread is done with it: joined at once, since in a browser a thread ended but not joined
    // keeps its worker from the next thread that needs one.
    if (ready && job.worker.joinable()) job.worker.join();
    return ready;
}

const std::vector<std::shared_ptr<AudioClip>>& ArtWorkers::MusicTracks() {
    MusicJob& job = TheMusicJob();
    if (!job.taken) {
        StartMusic();
        job.clips = job.pending.get();
        job.pending = {};  // the clips are held here only
        job.taken = true;
        if (job.worker.joinable()) job.worker.join();
    }
    return job.clips;
}
