// Art made once per run: pictures keyed by what made them, the effects by name, the music from a
// worker thread. The art functions are pure, so the worker shares nothing with the main thread.
#include "scenes/ArtAssets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "ArtVersion.h"
#include "art/Backgrounds.h"
#include "art/Music.h"
#include "art/Palette.h"
#include "art/Pictures.h"
#include "art/Sounds.h"
#include "art/TubeArt.h"
#include "engine/AssetCache.h"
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

struct ShopJob {
    std::once_flag started;
    std::shared_future<void> pending;
};
ShopJob& Shop() {
    static ShopJob job;
    return job;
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

namespace {
// ---- the asset cache's entries ----
// A picture: width and height (32-bit little-endian), then its RGBA bytes.
std::vector<uint8_t> PackImage(const PixelImage& image) {
    std::vector<uint8_t> out;
    out.reserve(8 + image.rgba.size());
    for (uint32_t v : {static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height)})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    out.insert(out.end(), image.rgba.begin(), image.rgba.end());
    return out;
}

std::optional<PixelImage> UnpackImage(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8) return std::nullopt;
    uint32_t w = 0, h = 0;
    for (int i = 0; i < 4; ++i) {
        w |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        h |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
    }
    if (w == 0 || h == 0 || w > 8192 || h > 8192 || bytes.size() != 8 + static_cast<size_t>(w) * h * 4)
        return std::nullopt;
    PixelImage image;
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.rgba.assign(bytes.begin() + 8, bytes.end());
    return image;
}

PixelImage CachedImage(const std::string& key, const std::function<PixelImage()>& make) {
    const std::string entry = "picture " + key;
    if (auto bytes = AssetCache::Load(entry))
        if (auto image = UnpackImage(*bytes)) return std::move(*image);
    PixelImage image = make();
    if (AssetCache::enabled()) AssetCache::Store(entry, PackImage(image));
    return image;
}

// Sounds: an index entry lists each clip's rate, sample count and name, one line per clip; each clip's
// samples are an entry of their own, read straight into the clip's storage (a long track is never held
// twice). ReadSoundIndex is false when the index is missing or makes no sense.
struct SoundIndexLine {
    int rate = 0;
    size_t count = 0;
    std::string name;
};
bool ReadSoundIndex(const std::string& key, std::vector<SoundIndexLine>& lines) {
    auto index = AssetCache::Load(key + " index");
    if (!index) return false;
    const std::string text(index->begin(), index->end());
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        unsigned long long rate = 0, count = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%llu %llu %n", &rate, &count, &used) < 2 || rate == 0 ||
            rate > 192000 || count > (64ull << 20))
            return false;
        lines.push_back(
            {static_cast<int>(rate), static_cast<size_t>(count), line.substr(static_cast<size_t>(used))});
    }
    return !lines.empty();
}
std::string SoundIndexLineOf(const SoundClipData& clip) {
    return std::to_string(clip.sampleRate) + " " + std::to_string(clip.samples.size()) + " " + clip.name +
           "\n";
}
std::string SamplesKey(const std::string& key, size_t i) {
    return key + " samples " + std::to_string(i);
}
bool StoreSamples(const std::string& key, size_t i, const SoundClipData& clip) {
    return AssetCache::Store(SamplesKey(key, i), reinterpret_cast<const uint8_t*>(clip.samples.data()),
                             clip.samples.size() * sizeof(float));
}

std::vector<SoundClipData> CachedSounds(const std::string& key,
                                        const std::function<std::vector<SoundClipData>()>& make) {
    std::vector<SoundIndexLine> lines;
    if (ReadSoundIndex(key, lines)) {
        std::vector<SoundClipData> clips;
        bool ok = true;
        for (size_t i = 0; ok && i < lines.size(); ++i) {
            SoundClipData clip;
            clip.name = lines[i].name;
            clip.sampleRate = lines[i].rate;
            const size_t count = lines[i].count;
            ok = AssetCache::LoadInto(SamplesKey(key, i), [&clip, count](size_t bytes) -> uint8_t* {
                if (bytes != count * sizeof(float)) return nullptr;
                clip.samples.resize(count);
                return reinterpret_cast<uint8_t*>(clip.samples.data());
            });
            clips.push_back(std::move(clip));
        }
        if (ok) return clips;
    }
    std::vector<SoundClipData> clips = make();
    if (AssetCache::enabled()) {
        std::string index;
        for (size_t i = 0; i < clips.size(); ++i) {
            index += SoundIndexLineOf(clips[i]);
            StoreSamples(key, i, clips[i]);
        }
        // The index goes last: a run killed before it finds no index and makes everything again.
        AssetCache::Store(key + " index", std::vector<uint8_t>(index.begin(), index.end()));
    }
    return clips;
}

// A music track played from its cache file.
class CachedSamples final : public AudioClip::Source {
public:
    explicit CachedSamples(std::unique_ptr<AssetCache::Entry> entry) : entry_(std::move(entry)) {}
    bool Read(size_t first, size_t count, float* out) override {
        return entry_->ReadAt(first * sizeof(float), out, count * sizeof(float));
    }

private:
    std::unique_ptr<AssetCache::Entry> entry_;
};

std::shared_ptr<AudioClip> StreamedClip(const std::string& key, size_t i, const SoundIndexLine& line) {
    auto entry = AssetCache::OpenEntry(SamplesKey(key, i));
    if (!entry || entry->size() != line.count * sizeof(float) || line.count > size_t(INT32_MAX))
        return nullptr;
    return AudioClip::Streamed(line.name, line.rate, 1, static_cast<int>(line.count),
                               std::make_unique<CachedSamples>(std::move(entry)));
}

// The music: with the cache on, every track plays from its cache file and only a few blocks of it are
// ever in memory; a track is made (one at a time) only when its file is missing or unusable. With the
// cache off or unwritable, the tracks are held in memory.
}  // namespace

std::vector<std::shared_ptr<AudioClip>> ArtAssets::LoadMusic() {
    const std::string key = "music";
    std::vector<std::shared_ptr<AudioClip>> clips;
    if (!AssetCache::enabled()) {
        for (SoundClipData& data : Sounds::MakeMusicTracks())
            clips.push_back(ArtAssets::ClipOf(std::move(data)));
        return clips;
    }
    std::vector<SoundIndexLine> lines;
    if (ReadSoundIndex(key, lines) && static_cast<int>(lines.size()) == Music::TrackCount()) {
        for (size_t i = 0; i < lines.size(); ++i) {
            auto clip = StreamedClip(key, i, lines[i]);
            if (!clip) break;
            clips.push_back(std::move(clip));
        }
        if (clips.size() == lines.size()) return clips;
        clips.clear();
    }
    std::string index;
    bool allStored = true;
    for (int i = 0; i < Music::TrackCount(); ++i) {
        SoundClipData data = Music::MakeTrack(i);
        index += SoundIndexLineOf(data);
        const bool stored = StoreSamples(key, static_cast<size_t>(i), data);
        allStored = allStored && stored;
        std::shared_ptr<AudioClip> clip;
        if (stored)
            clip =
                StreamedClip(key, static_cast<size_t>(i), {data.sampleRate, data.samples.size(), data.name});
        clips.push_back(clip ? clip : ArtAssets::ClipOf(std::move(data)));
    }
    // The index goes last: a run killed before it finds no index and makes the music again.
    if (allStored) AssetCache::Store(key + " index", std::vector<uint8_t>(index.begin(), index.end()));
    return clips;
}

void ArtAssets::UseCache(const std::string& folder) {
    AssetCache::Open(folder, DECANT_ART_VERSION);
}

PixelImage ArtAssets::Made(const std::string& key, const std::function<PixelImage()>& make) {
    return CachedImage(key, make);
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

// A texture of a made picture that lets its pixels go once uploaded and makes (or loads) them again.
std::shared_ptr<Texture> Remakable(const PixelImage& image, const std::string& key,
                                   const std::function<PixelImage()>& make) {
    auto texture = ArtAssets::Upload(image, key);
    texture->SetRemake([key, make] { return CachedImage(key, make).rgba; });
    return texture;
}
}  // namespace

std::shared_ptr<Texture> ArtAssets::Picture(const std::string& key, const std::function<PixelImage()>& make) {
    return Remembered(key, [&key, &make] { return Remakable(CachedImage(key, make), key, make); });
}

std::shared_ptr<Texture> ArtAssets::LazyPicture(const std::string& key, int w, int h,
                                                std::function<PixelImage()> make) {
    std::lock_guard<std::mutex> lock(g_pictureLock);
    auto& cache = PictureCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto texture = Texture::Deferred(
        w, h, [key, make = std::move(make)] { return CachedImage(key, make).rgba; }, key);
    return cache.emplace(key, texture).first->second;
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
    return LazyPicture("panel " + std::to_string(w) + "x" + std::to_string(h), w, h,
                       [=] { return UiArt::Panel(w, h, radius, Design::kPanelFace, Design::kPanelBorder); });
}

std::shared_ptr<Texture> ArtAssets::SlicedPanel(float radius, float& border) {
    // The shadow margin a card of about 900 pixels gets, and a little straight edge between the corners.
    constexpr int kMargin = 32, kStraight = 8;
    const int r = static_cast<int>(radius + 0.5f);
    const int size = 2 * (kMargin + r) + kStraight;
    border = static_cast<float>(kMargin + r);
    return Picture("sliced panel " + std::to_string(r), [=] {
        return UiArt::Panel(size, size, radius, Design::kPanelFace, Design::kPanelBorder, kMargin);
    });
}

std::shared_ptr<Texture> ArtAssets::ProgressTrack(int w, int h) {
    return Picture("track " + std::to_string(w) + "x" + std::to_string(h),
                   [=] { return UiArt::ProgressTrack(w, h); });
}

std::shared_ptr<Texture> ArtAssets::ProgressFill(int w, int h, Color fill) {
    return Picture("fill " + std::to_string(w) + "x" + std::to_string(h) + " " + ColourKey(fill),
                   [=] { return UiArt::ProgressFill(w, h, fill); });
}

Sprite ArtAssets::Background(int id) {
    // Each background is made on first use: the start screen needs only the chosen one.
    static std::vector<std::once_flag> made(static_cast<size_t>(Backgrounds::Count()));
    static std::vector<Sprite> sprites(static_cast<size_t>(Backgrounds::Count()));
    const size_t i = static_cast<size_t>(std::clamp(id, 0, Backgrounds::Count() - 1));
    std::call_once(made[i], [i] {
        std::string name;
        const PixelImage image = CachedImage("background " + std::to_string(i), [i, &name] {
            BackgroundArt art = Backgrounds::Make(static_cast<int>(i));
            name = art.name;
            return std::move(art.image);
        });
        auto texture = Upload(image, "background " + (name.empty() ? std::to_string(i) : name));
        texture->SetRemake([i] {
            return CachedImage("background " + std::to_string(i),
                               [i] { return Backgrounds::Make(static_cast<int>(i)).image; })
                .rgba;
        });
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
        PixelImage image = CachedImage(key, make);
        std::error_code ec;
        if (!AssetCache::enabled() || !std::filesystem::exists(AssetCache::PathFor("picture " + key), ec))
            return Remakable(image, key, make);
        const int w = image.width, h = image.height;
        auto read = [key, make, w, h] {
            PixelImage again = CachedImage(key, make);
            // A cache file changed under the game to another size cannot be shown as this texture.
            return again.width == w && again.height == h ? again.rgba : make().rgba;
        };
        auto texture = Texture::Deferred(w, h, read, key);
        texture->SetRemake(read);
        return texture;
    });
}
}  // namespace

void ArtAssets::PrepareShopPictures() {
    ShopJob& job = Shop();
    std::call_once(job.started, [&job] {
        job.pending = std::async(std::launch::async, [] {
                          for (int style = 0; style < TubeArt::StyleCount(); ++style) TubePreview(style);
                          for (int id = 0; id < Backgrounds::Count(); ++id) BackgroundPreview(id);
                      }).share();
    });
}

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
    return Picture("rays " + std::to_string(size) + " " + ColourKey(color),
                   [=] { return UiArt::Rays(size, color, 12); });
}

std::shared_ptr<Texture> ArtAssets::Glyph(IconKind icon, int size, Color color) {
    return Picture(
        std::string("glyph ") + Icons::Name(icon) + " " + std::to_string(size) + " " + ColourKey(color),
        [=] { return Icons::Glyph(icon, size, color); });
}

std::shared_ptr<Texture> ArtAssets::Switch(int w, int h, bool on) {
    return Picture("switch " + std::to_string(w) + "x" + std::to_string(h) + (on ? " on" : " off"),
                   [=] { return UiArt::Switch(w, h, on); });
}

const std::vector<Sprite>& ArtAssets::Backgrounds() {
    static const std::vector<Sprite> sprites = [] {
        std::vector<Sprite> out;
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
        std::vector<std::shared_ptr<AudioClip>> out;
        for (SoundClipData& data : CachedSounds("effects", &Sounds::MakeEffects))
            out.push_back(ArtAssets::ClipOf(std::move(data)));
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
    MusicJob& job = TheMusicJob();
    std::call_once(job.started, [&job] {
        auto made = std::make_shared<std::promise<std::vector<std::shared_ptr<AudioClip>>>>();
        job.pending = made->get_future().share();
        job.worker = std::thread([made] { made->set_value(LoadMusic()); });
    });
}

// Main thread only, like MusicTracks.
bool ArtAssets::musicReady() {
    MusicJob& job = TheMusicJob();
    if (job.taken) return true;
    return job.pending.valid() && job.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const std::vector<std::shared_ptr<AudioClip>>& ArtAssets::MusicTracks() {
    MusicJob& job = TheMusicJob();
    if (!job.taken) {
        PrepareMusic();
        job.clips = job.pending.get();
        job.pending = {};  // the clips are held here only
        job.taken = true;
    }
    return job.clips;
}
