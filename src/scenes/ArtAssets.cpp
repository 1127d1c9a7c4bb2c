// Art made once per run: pictures keyed by what made them, the effects by name, the music from a
// worker thread. The art functions are pure, so the worker shares nothing with the main thread.
#include "scenes/ArtAssets.h"

#include <chrono>
#include <future>
#include <map>
#include <mutex>

#include "art/Backgrounds.h"
#include "art/Pictures.h"
#include "art/Sounds.h"
#include "engine/Log.h"
#include "scenes/Design.h"

namespace {
std::map<std::string, std::shared_ptr<Texture>>& PictureCache() {
    static std::map<std::string, std::shared_ptr<Texture>> cache;
    return cache;
}

std::string ColourKey(Color c) {
    return std::to_string(static_cast<int>(c.r * 255)) + "," + std::to_string(static_cast<int>(c.g * 255)) +
           "," + std::to_string(static_cast<int>(c.b * 255)) + "," +
           std::to_string(static_cast<int>(c.a * 255));
}

struct MusicJob {
    std::once_flag started;
    std::shared_future<std::vector<SoundClipData>> pending;
    std::vector<std::shared_ptr<AudioClip>> clips;
    bool converted = false;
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

std::shared_ptr<AudioClip> ArtAssets::ClipOf(const SoundClipData& data) {
    return AudioClip::FromSamples(data.name, data.sampleRate, 1, data.samples);
}

// ---- pictures ------------------------------------------------------------------------------

std::shared_ptr<Texture> ArtAssets::Picture(const std::string& key, const std::function<PixelImage()>& make) {
    auto& cache = PictureCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto texture = Upload(make(), key);
    cache[key] = texture;
    return texture;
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
        for (const SoundClipData& data : Sounds::MakeEffects()) out.push_back(ArtAssets::ClipOf(data));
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

void ArtAssets::PrepareMusic() {
    MusicJob& job = Music();
    std::call_once(job.started, [&job] {
        job.pending = std::async(std::launch::async, [] { return Sounds::MakeMusicTracks(); }).share();
    });
}

bool ArtAssets::musicReady() {
    MusicJob& job = Music();
    if (job.converted) return true;
    return job.pending.valid() && job.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const std::vector<std::shared_ptr<AudioClip>>& ArtAssets::MusicTracks() {
    MusicJob& job = Music();
    if (!job.converted) {
        PrepareMusic();
        for (const SoundClipData& data : job.pending.get()) job.clips.push_back(ClipOf(data));
        job.converted = true;
    }
    return job.clips;
}
