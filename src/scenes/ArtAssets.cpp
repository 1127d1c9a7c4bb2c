// Art made once per run: pictures keyed by what made them, the effects by name, the music from a
// worker thread. The art functions are pure, so the worker shares nothing with the main thread.
#include "scenes/ArtAssets.h"

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "art/Backgrounds.h"
#include "art/Pictures.h"
#include "art/Sounds.h"
#include "engine/Log.h"
#include "scenes/Design.h"

namespace {
// Pictures are made outside the lock, so a slow one never holds up the others; two threads asking for
// the same new picture at once both make it and the first to finish is kept.
std::mutex g_pictureLock;
std::map<std::string, std::shared_ptr<Texture>>& PictureCache() {
    static std::map<std::string, std::shared_ptr<Texture>> cache;
    return cache;
}

std::string ColourKey(Color c) {
    return std::to_string(static_cast<int>(c.r * 255)) + "," + std::to_string(static_cast<int>(c.g * 255)) +
           "," + std::to_string(static_cast<int>(c.b * 255)) + "," +
           std::to_string(static_cast<int>(c.a * 255));
}

// The music is made on a thread of its own that nobody joins: quitting while it is still being made
// must not wait for it.
struct MusicJob {
    std::once_flag started;
    std::shared_future<std::vector<std::shared_ptr<AudioClip>>> pending;
    std::vector<std::shared_ptr<AudioClip>> clips;
    bool taken = false;
};
MusicJob& Music() {
    static MusicJob job;
    return job;
}
}  // namespace

// ---- conversions ---------------------------------------------------------------------------

std::shared_ptr<Texture> ArtAssets::Upload(const PixelImage& image, const std::string& name) {
    return Texture::FromPixels(image.width, image.height, image.rgba, name);
}

Sprite ArtAssets::SpriteOf(const std::shared_ptr<Texture>& texture, float pixelsPerUnit, Vec2 pivot) {
    Sprite s;
    s.texture = texture;
    s.pixelsPerUnit = pixelsPerUnit;
    s.pivotX = pivot.x;
    s.pivotY = pivot.y;
    return s;
}

std::shared_ptr<AudioClip> ArtAssets::ClipOf(SoundClipData data) {
    return AudioClip::FromSamples(std::move(data.name), data.sampleRate, 1, std::move(data.samples));
}

// ---- pictures ------------------------------------------------------------------------------

std::shared_ptr<Texture> ArtAssets::Picture(const std::string& key, const std::function<PixelImage()>& make) {
    {
        std::lock_guard<std::mutex> lock(g_pictureLock);
        auto& cache = PictureCache();
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    auto texture = Upload(make(), key);
    std::lock_guard<std::mutex> lock(g_pictureLock);
    return PictureCache().emplace(key, texture).first->second;
}

std::shared_ptr<Texture> ArtAssets::WaterDrop(int size) {
    return Picture("drop " + std::to_string(size), [size] { return Pictures::WaterDrop(size); });
}

std::shared_ptr<Texture> ArtAssets::Hand(int size) {
    return Picture("hand " + std::to_string(size), [size] { return Pictures::Hand(size); });
}

std::shared_ptr<Texture> ArtAssets::Confetti() {
    return Picture("confetti", [] { return Pictures::Confetti(24, 14); });
}

std::shared_ptr<Texture> ArtAssets::Logo(int w, int h) {
    return Picture("logo " + std::to_string(w) + "x" + std::to_string(h),
                   [w, h] { return Pictures::Logo(w, h); });
}

std::shared_ptr<Texture> ArtAssets::Button(int w, int h, float radius, const ButtonColors& colors,
                                           const std::string& colorName) {
    return Picture("button " + std::to_string(w) + "x" + std::to_string(h) + " " + colorName,
                   [=] { return UiArt::Button(w, h, radius, colors); });
}

std::shared_ptr<Texture> ArtAssets::IconButton(IconKind icon, int size, const ButtonColors& colors,
                                               const std::string& colorName) {
    return Picture(
        std::string("icon button ") + Icons::Name(icon) + " " + std::to_string(size) + " " + colorName,
        [=] { return UiArt::IconButton(icon, size, colors); });
}

std::shared_ptr<Texture> ArtAssets::Badge(IconKind icon, int size, Color disc) {
    return Picture(
        std::string("badge ") + Icons::Name(icon) + " " + std::to_string(size) + " " + ColourKey(disc),
        [=] { return UiArt::Badge(icon, size, disc); });
}

std::shared_ptr<Texture> ArtAssets::Panel(int w, int h, float radius) {
    return Picture("panel " + std::to_string(w) + "x" + std::to_string(h),
                   [=] { return UiArt::Panel(w, h, radius, Design::kPanelFace, Design::kPanelBorder); });
}

std::shared_ptr<Texture> ArtAssets::ProgressTrack(int w, int h) {
    return Picture("track " + std::to_string(w) + "x" + std::to_string(h),
                   [=] { return UiArt::ProgressTrack(w, h); });
}

std::shared_ptr<Texture> ArtAssets::ProgressFill(int w, int h, Color fill) {
    return Picture("fill " + std::to_string(w) + "x" + std::to_string(h) + " " + ColourKey(fill),
                   [=] { return UiArt::ProgressFill(w, h, fill); });
}

const std::vector<Sprite>& ArtAssets::Backgrounds() {
    static const std::vector<Sprite> sprites = [] {
        std::vector<Sprite> out;
        for (const BackgroundArt& art : Backgrounds::MakeAll()) {
            auto texture = Upload(art.image, "background " + art.name);
            texture->smooth = true;
            out.push_back(SpriteOf(texture, 100.0f));
        }
        return out;
    }();
    return sprites;
}

// ---- sounds --------------------------------------------------------------------------------

namespace {
// Every effect, in the art layer's order.
const std::vector<std::shared_ptr<AudioClip>>& AllEffects() {
    static const std::vector<std::shared_ptr<AudioClip>> effects = [] {
        std::vector<std::shared_ptr<AudioClip>> out;
        for (SoundClipData& data : Sounds::MakeEffects()) out.push_back(ArtAssets::ClipOf(std::move(data)));
        return out;
    }();
    return effects;
}
}  // namespace

std::shared_ptr<AudioClip> ArtAssets::Effect(const std::string& name) {
    for (const auto& clip : AllEffects())
        if (clip && clip->name == name) return clip;
    Log::Warning("art: there is no sound effect named \"" + name + "\"");
    return nullptr;
}

const std::vector<std::shared_ptr<AudioClip>>& ArtAssets::Victories() {
    // The level-won jingles are the effects named "victory1", "victory2"...
    static const std::vector<std::shared_ptr<AudioClip>> clips = [] {
        std::vector<std::shared_ptr<AudioClip>> out;
        for (const auto& clip : AllEffects())
            if (clip && clip->name.rfind("victory", 0) == 0) out.push_back(clip);
        return out;
    }();
    return clips;
}

void ArtAssets::PrepareEffects() {
    AllEffects();
}

void ArtAssets::PrepareMusic() {
    MusicJob& job = Music();
    std::call_once(job.started, [&job] {
        auto made = std::make_shared<std::promise<std::vector<std::shared_ptr<AudioClip>>>>();
        job.pending = made->get_future().share();
        std::thread([made] {
            std::vector<std::shared_ptr<AudioClip>> clips;
            for (SoundClipData& data : Sounds::MakeMusicTracks()) clips.push_back(ClipOf(std::move(data)));
            made->set_value(std::move(clips));
        }).detach();
    });
}

// Main thread only, like MusicTracks.
bool ArtAssets::musicReady() {
    MusicJob& job = Music();
    if (job.taken) return true;
    return job.pending.valid() && job.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const std::vector<std::shared_ptr<AudioClip>>& ArtAssets::MusicTracks() {
    MusicJob& job = Music();
    if (!job.taken) {
        PrepareMusic();
        job.clips = job.pending.get();
        job.pending = {};  // the clips are held here only
        job.taken = true;
    }
    return job.clips;
}
