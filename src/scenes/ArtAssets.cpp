// The registry of art made once per run: pictures keyed by what made them, the effects by name. What
// the cache keeps is ArtCacheEntries' business; the threads that make art meanwhile are ArtWorkers'.
#include "scenes/ArtAssets.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "ArtVersion.h"
#include "art/Backgrounds.h"
#include "art/Palette.h"
#include "art/Pictures.h"
#include "art/Sounds.h"
#include "art/TubeArt.h"
#include "engine/AssetCache.h"
#include "engine/Log.h"
#include "scenes/ArtCacheEntries.h"
#include "scenes/ArtWorkers.h"
#include "scenes/Design.h"

namespace {
// Pictures are made outside the lock, so a slow one never holds up the others; two threads asking for
// the same new picture at once both make it and the first to finish is kept.
std::mutex g_pictureLock;
// The function takes no lock itself: Picture and LazyPicture hold g_pictureLock while they use the
// map. Entries are never erased, so a texture handed out once stays shared for the rest of the
// run.
std::map<std::string, std::shared_ptr<Texture>>& PictureCache() {
    static std::map<std::string, std::shared_ptr<Texture>> cache;
    return cache;
}

// Channels are scaled by 255 and truncated, so 0.5 becomes 127. Colours that land on the same four
// numbers give the same key and therefore share one picture.
std::string ColourKey(Color c) {
    return std::to_string(static_cast<int>(c.r * 255)) + "," + std::to_string(static_cast<int>(c.g * 255)) +
           "," + std::to_string(static_cast<int>(c.b * 255)) + "," +
           std::to_string(static_cast<int>(c.a * 255));
}

// Pure art: safe on a worker, sharing nothing with the main thread.
PixelImage MakeTubeTile(int style) {
    // Three bands of the first colours, a different mix per style so the tiles do not look copied.
    const std::vector<Color>& palette = Palette::Colors();
    std::vector<Color> bands;
    for (int k = 0; k < 3 && !palette.empty(); ++k)
        bands.push_back(palette[static_cast<size_t>(style + k * 3) % palette.size()]);
    return TubeArt::MakePreview(style, bands);
}
PixelImage MakeBackgroundTile(int id) {
    return Backgrounds::Make(id).image.Scaled(Backgrounds::kWidth * 2, Backgrounds::kHeight * 2);
}
}  // namespace

std::vector<std::shared_ptr<AudioClip>> ArtAssets::LoadMusic() {
    return ArtCacheEntries::Music();
}

void ArtAssets::UseCache(const std::string& folder) {
    AssetCache::Open(folder, DECANT_ART_VERSION);
#ifdef __EMSCRIPTEN__
    // The browser keeps no cache (its data folder is in memory): the pictures made ahead for panels
    // not shown yet are kept packed instead of whole until they are.
    ArtCacheEntries::PackInMemory(true);
#endif
}

PixelImage ArtAssets::Made(const std::string& key, const std::function<PixelImage()>& make) {
    return ArtCacheEntries::Image(key, make);
}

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
    // The name and the samples are moved out of separate members, so the order in which the
    // arguments are evaluated does not matter.
    return AudioClip::FromSamples(std::move(data.name), data.sampleRate, 1, std::move(data.samples));
}

// ---- pictures ------------------------------------------------------------------------------

namespace {
// The texture kept under `key`, or the one `build` makes (outside the lock), kept from now on.
std::shared_ptr<Texture> Remembered(const std::string& key,
                                    const std::function<std::shared_ptr<Texture>()>& build) {
    {
        std::lock_guard<std::mutex> lock(g_pictureLock);
        auto& cache = PictureCache();
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    auto texture = build();
    std::lock_guard<std::mutex> lock(g_pictureLock);
    return PictureCache().emplace(key, texture).first->second;
}

// A texture of a picture `w` x `h` whose pixels are read from the cache (or made, when its entry is gone)
// the first time it is drawn, and again whenever they were let go.
std::shared_ptr<Texture> CacheRead(const std::string& key, int w, int h, std::function<PixelImage()> make) {
    return Texture::Deferred(
        w, h, [key, w, h, make = std::move(make)] { return ArtCacheEntries::Pixels(key, w, h, make); }, key);
}

// A texture of a made picture that lets its pixels go once uploaded and makes (or loads) them again.
std::shared_ptr<Texture> Remakable(const PixelImage& image, const std::string& key,
                                   const std::function<PixelImage()>& make) {
    auto texture = ArtAssets::Upload(image, key);
    texture->SetRemake([key, make] { return ArtCacheEntries::Image(key, make).rgba; });
    return texture;
}
}  // namespace

std::shared_ptr<Texture> ArtAssets::Picture(const std::string& key, const std::function<PixelImage()>& make) {
    return Remembered(key, [&key, &make] { return Remakable(ArtCacheEntries::Image(key, make), key, make); });
}

namespace {
std::atomic<bool> g_ahead{false};
std::thread::id g_aheadThread;  // written before g_ahead is set, read after it is seen set
}  // namespace

void ArtAssets::MakeAhead(bool on) {
    g_aheadThread = std::this_thread::get_id();
    g_ahead = on;
}

std::shared_ptr<Texture> ArtAssets::Picture(const std::string& key, int w, int h,
                                            const std::function<PixelImage()>& make) {
    // A worker makes its pictures itself: it is off the main thread already, and queueing behind the
    // picture worker could only make it wait longer.
    if (!g_ahead || std::this_thread::get_id() != g_aheadThread) {
        // A picture already in the cache is read when first drawn, not held from now on: the many a
        // scene builds that are not shown yet (panels, lists, the shop) cost nothing until they are.
        if (ArtCacheEntries::HasImage(key)) return LazyPicture(key, w, h, make);
        // One made now is kept in the cache and let go at once, read back when first drawn: a first
        // start makes its pictures one after another instead of holding them all.
        return Remembered(key, [&key, &make, w, h] {
            PixelImage image = make();
            if (image.width == w && image.height == h && ArtCacheEntries::Keep(key, image))
                return CacheRead(key, w, h, make);
            return Remakable(image, key, make);
        });
    }
    return Remembered(key, [&key, &make, w, h] {
        // Drawn before the pool got to it, it is made right there rather than waited for. Most are for
        // panels and lists not shown for a while: one made on the pool and kept packed is let go at
        // once and read back when first drawn, so they are not all held whole until then.
        auto pixels =
            std::make_shared<WorkerPool::Task<PixelImage>>(ArtWorkers::MakePicture([key, make, w, h] {
                PixelImage image = ArtCacheEntries::Image(key, make);
                if (std::this_thread::get_id() != g_aheadThread && image.width == w && image.height == h &&
                    !AssetCache::enabled() && ArtCacheEntries::KeepOrPack(key, image))
                    image = PixelImage();
                return image;
            }));
        auto texture = Texture::Deferred(
            w, h,
            [pixels, key, w, h, make] {
                PixelImage image = pixels->Take();
                if (image.rgba.empty()) return ArtCacheEntries::Pixels(key, w, h, make);
                return std::move(image.rgba);
            },
            key);
        texture->SetRemake([key, make] { return ArtCacheEntries::Image(key, make).rgba; });
        return texture;
    });
}

std::shared_ptr<Texture> ArtAssets::LazyPicture(const std::string& key, int w, int h,
                                                std::function<PixelImage()> make) {
    std::lock_guard<std::mutex> lock(g_pictureLock);
    auto& cache = PictureCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    return cache.emplace(key, CacheRead(key, w, h, std::move(make))).first->second;
}

std::shared_ptr<Texture> ArtAssets::WaterDrop(int size) {
    return Picture("drop " + std::to_string(size), size, size, [size] { return Pictures::WaterDrop(size); });
}

std::shared_ptr<Texture> ArtAssets::Hand(int size) {
    return Picture("hand " + std::to_string(size), size, size, [size] { return Pictures::Hand(size); });
}

std::shared_ptr<Texture> ArtAssets::Confetti() {
    return Picture("confetti", 24, 14, [] { return Pictures::Confetti(24, 14); });
}

std::shared_ptr<Texture> ArtAssets::Logo(int w, int h) {
    const std::string key = "logo " + std::to_string(w) + "x" + std::to_string(h);
    auto make = [w, h] { return Pictures::Logo(w, h); };
    // The start screen's first frame draws it as soon as it is made: made now, it keeps its pixels
    // until then instead of being read back from the cache in that frame.
    if (!g_ahead && !ArtCacheEntries::HasImage(key)) return Picture(key, make);
    return Picture(key, w, h, make);
}

std::shared_ptr<Texture> ArtAssets::Button(int w, int h, float radius, const ButtonColors& colors,
                                           const std::string& colorName) {
    return Picture("button " + std::to_string(w) + "x" + std::to_string(h) + " " + colorName, w, h,
                   [=] { return UiArt::Button(w, h, radius, colors); });
}

std::shared_ptr<Texture> ArtAssets::IconButton(IconKind icon, int size, const ButtonColors& colors,
                                               const std::string& colorName) {
    return Picture(
        std::string("icon button ") + Icons::Name(icon) + " " + std::to_string(size) + " " + colorName, size, size,
        [=] { return UiArt::IconButton(icon, size, colors); });
}

std::shared_ptr<Texture> ArtAssets::Badge(IconKind icon, int size, Color disc) {
    return Picture(
        std::string("badge ") + Icons::Name(icon) + " " + std::to_string(size) + " " + ColourKey(disc), size, size,
        [=] { return UiArt::Badge(icon, size, disc); });
}

std::shared_ptr<Texture> ArtAssets::Panel(int w, int h, float radius) {
    return LazyPicture("panel " + std::to_string(w) + "x" + std::to_string(h), w, h,
                       [=] { return UiArt::Panel(w, h, radius, Design::kPanelFace, Design::kPanelBorder); });
}

std::shared_ptr<Texture> ArtAssets::PanelSlices(int w, int h, float radius, int slice) {
    // Rows enough that the stretched middle's shading is the whole picture's to well within a step.
    constexpr int kBand = 32;
    const int size = 2 * slice + kBand;
    return LazyPicture("panel slices " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(slice),
                       size, size, [=] {
                           return UiArt::PanelSlices(w, h, radius, Design::kPanelFace, Design::kPanelBorder,
                                                     slice, kBand);
                       });
}

std::shared_ptr<Texture> ArtAssets::SlicedPanel(float radius, float& border) {
    // The shadow margin a card of about 900 pixels gets, and a little straight edge between the corners.
    constexpr int kMargin = 32, kStraight = 8;
    const int r = static_cast<int>(radius + 0.5f);
    const int size = 2 * (kMargin + r) + kStraight;
    border = static_cast<float>(kMargin + r);
    return Picture("sliced panel " + std::to_string(r), size, size, [=] {
        return UiArt::Panel(size, size, radius, Design::kPanelFace, Design::kPanelBorder, kMargin);
    });
}

std::shared_ptr<Texture> ArtAssets::ProgressTrack(int w, int h) {
    return Picture("track " + std::to_string(w) + "x" + std::to_string(h), w, h,
                   [=] { return UiArt::ProgressTrack(w, h); });
}

std::shared_ptr<Texture> ArtAssets::ProgressFill(int w, int h, Color fill) {
    return Picture("fill " + std::to_string(w) + "x" + std::to_string(h) + " " + ColourKey(fill), w, h,
                   [=] { return UiArt::ProgressFill(w, h, fill); });
}

Sprite ArtAssets::Background(int id) {
    // Each background is made on first use: the start screen needs only the chosen one.
    static std::vector<std::once_flag> made(static_cast<size_t>(Backgrounds::Count()));
    static std::vector<Sprite> sprites(static_cast<size_t>(Backgrounds::Count()));
    const size_t i = static_cast<size_t>(std::clamp(id, 0, Backgrounds::Count() - 1));
    std::call_once(made[i], [i] {
        const std::string key = "background " + std::to_string(i);
        auto remake = [i, key] {
            return ArtCacheEntries::Pixels(key, Backgrounds::kWidth, Backgrounds::kHeight,
                                           [i] { return Backgrounds::Make(static_cast<int>(i)).image; });
        };
        // All of them are asked for by the game (the shop, the themes) and one is shown: a kept one is
        // read when first drawn, and so is one made now once the cache has it.
        std::optional<BackgroundArt> art;
        if (!ArtCacheEntries::HasImage(key)) {
            art = Backgrounds::Make(static_cast<int>(i));
            if (ArtCacheEntries::KeepOrPack(key, art->image)) art.reset();
        }
        if (!art) {
            auto texture = Texture::Deferred(Backgrounds::kWidth, Backgrounds::kHeight, remake, key);
            texture->smooth = true;
            sprites[i] = SpriteOf(texture, 100.0f);
            return;
        }
        auto texture = Upload(art->image, "background " + (art->name.empty() ? std::to_string(i) : art->name));
        texture->SetRemake(remake);
        texture->smooth = true;
        sprites[i] = SpriteOf(texture, 100.0f);
    });
    return sprites[i];
}

// A shop tile: with the cache on, its texture holds no pixels until the shop first shows it, and then
// reads them back from the tile's cache file (and lets them go once uploaded); with the cache off it
// holds the pixels made until their upload.
namespace {
std::shared_ptr<Texture> ShopTile(const std::string& key, const std::function<PixelImage()>& make) {
    return Remembered(key, [&] {
        PixelImage image = ArtCacheEntries::Image(key, make);
        std::error_code ec;
        if (!AssetCache::enabled() || !std::filesystem::exists(AssetCache::PathFor("picture " + key), ec))
            return Remakable(image, key, make);
        const int w = image.width, h = image.height;
        auto read = [key, make, w, h] {
            PixelImage again = ArtCacheEntries::Image(key, make);
            // A cache file changed under the game to another size cannot be shown as this texture.
            return again.width == w && again.height == h ? again.rgba : make().rgba;
        };
        auto texture = Texture::Deferred(w, h, read, key);
        texture->SetRemake(read);
        return texture;
    });
}
}  // namespace

std::shared_ptr<Texture> ArtAssets::TubePreview(int style) {
    if (style < 0 || style >= TubeArt::StyleCount())
        return Picture("no tile", [] { return PixelImage(1, 1); });
    return ShopTile("tube preview " + std::to_string(style), [style] { return MakeTubeTile(style); });
}

std::shared_ptr<Texture> ArtAssets::BackgroundPreview(int id) {
    if (id < 0 || id >= Backgrounds::Count()) return Picture("no tile", [] { return PixelImage(1, 1); });
    return ShopTile("background preview " + std::to_string(id), [id] { return MakeBackgroundTile(id); });
}

std::shared_ptr<Texture> ArtAssets::Rays(int size, Color color) {
    return Picture("rays " + std::to_string(size) + " " + ColourKey(color), size, size,
                   [=] { return UiArt::Rays(size, color, 12); });
}

std::shared_ptr<Texture> ArtAssets::Glyph(IconKind icon, int size, Color color) {
    return Picture(
        std::string("glyph ") + Icons::Name(icon) + " " + std::to_string(size) + " " + ColourKey(color), size, size,
        [=] { return Icons::Glyph(icon, size, color); });
}

std::shared_ptr<Texture> ArtAssets::Switch(int w, int h, bool on) {
    return Picture("switch " + std::to_string(w) + "x" + std::to_string(h) + (on ? " on" : " off"), w, h,
                   [=] { return UiArt::Switch(w, h, on); });
}

const std::vector<Sprite>& ArtAssets::Backgrounds() {
    static const std::vector<Sprite> sprites = [] {
        std::vector<Sprite> out;
        // Makes each background still missing, so the first call bears the cost that Background
        // spreads out. Before `::` only types and namespaces are looked up, so `Backgrounds` here
        // does not mean this function.
        for (int i = 0; i < Backgrounds::Count(); ++i) out.push_back(Background(i));
        return out;
    }();
    return sprites;
}

// ---- sounds --------------------------------------------------------------------------------

namespace {
// Every effect, in the art layer's order.
const std::vector<std::shared_ptr<AudioClip>>& AllEffects() {
    static const std::vector<std::shared_ptr<AudioClip>> effects = [] {
        // Held as 16-bit samples: many short clips, all of them kept for the whole run.
        return ArtCacheEntries::Clips16("effects", Sounds::EffectCount(), &Sounds::MakeEffect);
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
        // With position 0, rfind can match only at the start, so this is a prefix test: "victory2"
        // passes, "bigvictory" would not.
        for (const auto& clip : AllEffects())
            if (clip && clip->name.rfind("victory", 0) == 0) out.push_back(clip);
        return out;
    }();
    return clips;
}

void ArtAssets::PrepareEffects() {
    AllEffects();
}

// ---- the workers ---------------------------------------------------------------------------

void ArtAssets::PrepareShopPictures() {
    ArtWorkers::StartShopPictures();
}

void ArtAssets::PrepareMusic() {
    ArtWorkers::StartMusic();
}

bool ArtAssets::musicReady() {
    return ArtWorkers::MusicReady();
}

const std::vector<std::shared_ptr<AudioClip>>& ArtAssets::MusicTracks() {
    return ArtWorkers::MusicTracks();
}
