// Art made once per run: pictures keyed by what made them, the effects by name, the music from a
// worker thread. The art functions are pure, so the worker shares nothing with the main thread.
#include "scenes/ArtAssets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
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

// The music is made on a thread of its own. The game ends its process without waiting for it; anything
// else that ends normally (tests, tools) waits here, before the music's own data is torn down.
struct MusicJob {
    std::once_flag started;
    std::shared_future<std::vector<std::shared_ptr<AudioClip>>> pending;
    std::vector<std::shared_ptr<AudioClip>> clips;
    // Set once MusicTracks has moved the result into `clips`. From then on `pending` is empty, so
    // this flag, not the future, says the music is there.
    bool taken = false;
    std::thread worker;
    ~MusicJob() {
        // Destroying a std::thread that is still joinable ends the process through std::terminate,
        // so the worker must be joined even if nobody ever asked for the tracks.
        if (worker.joinable()) worker.join();
    }
};
MusicJob& Music() {
    static MusicJob job;
    return job;
}

struct ShopPictures {
    std::vector<PixelImage> tubes, backgrounds;
};
// No thread or destructor is needed here: the future comes from std::async, and letting go of its
// last reference waits for the task to end.
struct ShopJob {
    std::once_flag started;
    std::shared_future<ShopPictures> pending;
};
ShopJob& Shop() {
    static ShopJob job;
    return job;
}

// Pure art: safe on a worker, sharing nothing with the main thread.
ShopPictures MakeShopPictures() {
    ShopPictures out;
    const std::vector<Color>& palette = Palette::Colors();
    for (int style = 0; style < TubeArt::StyleCount(); ++style) {
        // Three bands of the first colours, a different mix per style so the tiles do not look copied.
        std::vector<Color> bands;
        // The colours are three apart and wrap round the palette: with 12 colours style 1 takes 1,
        // 4 and 7, and style 10 takes 10, 1 and 4. An empty palette skips the loop, which also
        // avoids a modulo by zero.
        for (int k = 0; k < 3 && !palette.empty(); ++k)
            bands.push_back(palette[static_cast<size_t>(style + k * 3) % palette.size()]);
        out.tubes.push_back(TubeArt::MakePreview(style, bands));
    }
    // Scaled to twice the width and twice the height, so a preview holds four times the pixels.
    // The images go in by ascending id because BackgroundPreview uses the id as the index.
    for (int id = 0; id < Backgrounds::Count(); ++id)
        out.backgrounds.push_back(
            Backgrounds::Make(id).image.Scaled(Backgrounds::kWidth * 2, Backgrounds::kHeight * 2));
    return out;
}

// Starts the job if nobody has yet, then blocks until it is done. The reference points into the
// future's shared state, which the static ShopJob keeps, so it stays good after the call.
const ShopPictures& ShopPicturesMade() {
    ArtAssets::PrepareShopPictures();
    return Shop().pending.get();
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
    // The header is written by shifts, so it is the same on any byte order: a width of 300 becomes
    // 44, 1, 0, 0. UnpackImage reads it back the same way, and the two must change together.
    out.insert(out.end(), image.rgba.begin(), image.rgba.end());
    return out;
}

// Gives nothing for bytes that cannot be a whole picture, which CachedImage treats like a missing
// entry and makes the picture again.
std::optional<PixelImage> UnpackImage(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8) return std::nullopt;
    uint32_t w = 0, h = 0;
    for (int i = 0; i < 4; ++i) {
        w |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        h |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
    }
    // The limits come before the product, and the product is taken in size_t, so it cannot
    // overflow: 8192 x 8192 x 4 is 268,435,456 bytes. The length must match exactly: a 2 x 3
    // picture needs 8 + 24 = 32 bytes.
    if (w == 0 || h == 0 || w > 8192 || h > 8192 || bytes.size() != 8 + static_cast<size_t>(w) * h * 4)
        return std::nullopt;
    PixelImage image;
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.rgba.assign(bytes.begin() + 8, bytes.end());
    return image;
}

// Takes no lock and runs `make` on the calling thread, so `make` has to be fit for whichever
// thread asks. An entry that fails to unpack falls through to `make` and is then stored anew under
// the same name.
PixelImage CachedImage(const std::string& key, const std::function<PixelImage()>& make) {
    const std::string entry = "picture " + key;
    if (auto bytes = AssetCache::Load(entry))
        if (auto image = UnpackImage(*bytes)) return std::move(*image);
    PixelImage image = make();
    if (AssetCache::enabled()) AssetCache::Store(entry, PackImage(image));
    return image;
}

// Sounds: an index entry lists each clip's name, sample rate and length; each clip's samples are an
// entry of their own, read straight into the clip's storage (a long track is never held twice).
std::vector<SoundClipData> CachedSounds(const std::string& key,
                                        const std::function<std::vector<SoundClipData>()>& make) {
    // Any mismatch below clears `ok` and drops the clips read so far. The result is the whole set
    // or a fresh `make`, never a mixture.
    if (auto index = AssetCache::Load(key + " index")) {
        std::vector<SoundClipData> clips;
        const std::string text(index->begin(), index->end());
        size_t at = 0;
        bool ok = !text.empty();
        while (ok && at < text.size()) {
            // One line per clip: rate, sample count, name.
            const size_t end = text.find('\n', at);
            // The writer ends each line with a newline, so a last line without one means the index
            // was cut short.
            if (end == std::string::npos) {
                ok = false;
                break;
            }
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            unsigned long long rate = 0, count = 0;
            int used = 0;
            // %n is not counted in sscanf's result, so 2 means both numbers were read. It stores
            // where the name begins, which lets names contain spaces: for "44100 88200 click"
            // `used` is 12. The bounds keep a damaged line from asking for a huge buffer; the
            // largest count allowed is 67,108,864 samples.
            if (std::sscanf(line.c_str(), "%llu %llu %n", &rate, &count, &used) < 2 || rate == 0 ||
                rate > 192000 || count > (64ull << 20)) {
                ok = false;
                break;
            }
            SoundClipData clip;
            clip.name = line.substr(static_cast<size_t>(used));
            clip.sampleRate = static_cast<int>(rate);
            // The entry number is the count of clips already read, which matches the `i` used when
            // storing. Index lines must therefore stay in the order of the sample entries.
            const std::string entry = key + " samples " + std::to_string(clips.size());
            // The callback learns the stored size and supplies the destination. A size that
            // disagrees with the index gets no buffer; otherwise the samples are sized first, so
            // the pointer refers to storage that is already there.
            ok = AssetCache::LoadInto(entry, [&clip, count](size_t bytes) -> uint8_t* {
                if (bytes != count * sizeof(float)) return nullptr;
                clip.samples.resize(static_cast<size_t>(count));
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
            // The same layout the reader above expects: rate, sample count, name, newline. A clip
            // name must not contain a newline, as that would split its line in two.
            index += std::to_string(clips[i].sampleRate) + " " + std::to_string(clips[i].samples.size()) +
                     " " + clips[i].name + "\n";
            // The floats are stored as they lie in memory, with no conversion, unlike the picture
            // header.
            AssetCache::Store(key + " samples " + std::to_string(i),
                              reinterpret_cast<const uint8_t*>(clips[i].samples.data()),
                              clips[i].samples.size() * sizeof(float));
        }
        // The index goes last: a run killed before it finds no index and makes everything again.
        AssetCache::Store(key + " index", std::vector<uint8_t>(index.begin(), index.end()));
    }
    return clips;
}
}  // namespace

// The art version is handed over here once and does not appear in the entry names, so the keys
// built in this file need no version of their own.
void ArtAssets::UseCache(const std::string& folder) {
    AssetCache::Open(folder, DECANT_ART_VERSION);
}

// Returns plain pixels and bypasses the in-memory map, so each call reads the cache or makes the
// picture again. Use Picture when a shared texture is wanted.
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
    // The name and the samples are moved out of separate members, so the order in which the
    // arguments are evaluated does not matter.
    return AudioClip::FromSamples(std::move(data.name), data.sampleRate, 1, std::move(data.samples));
}

// ---- pictures ------------------------------------------------------------------------------

std::shared_ptr<Texture> ArtAssets::Picture(const std::string& key, const std::function<PixelImage()>& make) {
    {
        std::lock_guard<std::mutex> lock(g_pictureLock);
        auto& cache = PictureCache();
        // A hit returns before `make` is touched. The lock ends with this block, so a `make` that
        // waits for a worker, as the shop previews do, does not block other pictures.
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    auto texture = Upload(CachedImage(key, make), key);
    // The texture keeps copies of the key and of `make` and may call them long after this function
    // returns. A `make` passed in must therefore capture by value, never refer to a caller's
    // locals.
    texture->SetRemake([key, make] { return CachedImage(key, make).rgba; });
    std::lock_guard<std::mutex> lock(g_pictureLock);
    // emplace leaves an existing entry alone and returns it. If another thread got there first,
    // this texture is dropped and both callers end up with the same one.
    return PictureCache().emplace(key, texture).first->second;
}

// Finds the same map as Picture, so a key must not be used for two different pictures across the
// two. The pixels are made later, so `w` and `h` must be the size that `make` will return.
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

// In the key `colorName` stands in for the colours, and the radius is left out. One name must
// therefore always go with the same colours and, at a given size, the same radius.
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
    // The radius is rounded to whole pixels. For 24 the border is 32 + 24 = 56 and the size 2 x 56
    // + 8 = 120, which leaves 8 pixels in the middle to stretch.
    const int r = static_cast<int>(radius + 0.5f);
    const int size = 2 * (kMargin + r) + kStraight;
    // Set before the lookup, because the caller needs the margin even when the picture is already
    // in the map and nothing is drawn.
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
    // An id out of range is clamped: -1 gives the first background, and an id past the end gives
    // the last.
    const size_t i = static_cast<size_t>(std::clamp(id, 0, Backgrounds::Count() - 1));
    // One flag per id, so making one background does not hold up another. A second thread asking
    // for the same id waits until its sprite is filled in.
    std::call_once(made[i], [i] {
        std::string name;
        // `name` is filled only when the art is made in this call. After a load from the cache it
        // stays empty, and the texture is named by its number instead.
        const PixelImage image = CachedImage("background " + std::to_string(i), [i, &name] {
            BackgroundArt art = Backgrounds::Make(static_cast<int>(i));
            name = art.name;
            return std::move(art.image);
        });
        auto texture = Upload(image, "background " + (name.empty() ? std::to_string(i) : name));
        // This runs long after the locals are gone, so it captures only the index and makes no use
        // of `name`.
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

void ArtAssets::PrepareShopPictures() {
    ShopJob& job = Shop();
    // `pending` is assigned inside call_once, so a caller that gets past this line finds a valid
    // future. It is shared because the tube and background previews each read it, and an unshared
    // future can be read once only.
    std::call_once(job.started,
                   [&job] { job.pending = std::async(std::launch::async, &MakeShopPictures).share(); });
}

std::shared_ptr<Texture> ArtAssets::TubePreview(int style) {
    // The worker is waited for only when the preview is in neither the map nor the asset cache. An
    // unknown style gives a 1 x 1 picture, so the caller still gets a texture.
    return Picture("tube preview " + std::to_string(style), [style] {
        const auto& tubes = ShopPicturesMade().tubes;
        return style >= 0 && style < static_cast<int>(tubes.size()) ? tubes[style] : PixelImage(1, 1);
    });
}

std::shared_ptr<Texture> ArtAssets::BackgroundPreview(int id) {
    return Picture("background preview " + std::to_string(id), [id] {
        const auto& backgrounds = ShopPicturesMade().backgrounds;
        return id >= 0 && id < static_cast<int>(backgrounds.size()) ? backgrounds[id] : PixelImage(1, 1);
    });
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
    // The language runs this initialiser once and makes other threads wait for it. A call to
    // Effect while PrepareEffects is busy elsewhere waits for the same set and does not make a
    // second.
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

void ArtAssets::PrepareMusic() {
    MusicJob& job = Music();
    std::call_once(job.started, [&job] {
        // The worker shares ownership of the promise, so it can outlive this call. A promise's
        // future, unlike one from std::async, does not wait when released; the join in MusicJob
        // does that.
        auto made = std::make_shared<std::promise<std::vector<std::shared_ptr<AudioClip>>>>();
        // The future must be in place before the thread starts, because musicReady and MusicTracks
        // look at it without touching the thread.
        job.pending = made->get_future().share();
        job.worker = std::thread([made] {
            std::vector<std::shared_ptr<AudioClip>> clips;
            for (SoundClipData& data : CachedSounds("music", &Sounds::MakeMusicTracks))
                clips.push_back(ClipOf(std::move(data)));
            made->set_value(std::move(clips));
        });
    });
}

// Main thread only, like MusicTracks.
bool ArtAssets::musicReady() {
    MusicJob& job = Music();
    if (job.taken) return true;
    // Before PrepareMusic there is no valid future and the answer is no. The zero wait only polls,
    // so this can be asked each frame.
    return job.pending.valid() && job.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const std::vector<std::shared_ptr<AudioClip>>& ArtAssets::MusicTracks() {
    MusicJob& job = Music();
    if (!job.taken) {
        // Does nothing if the music was already started; otherwise the wait below would be on an
        // empty future.
        PrepareMusic();
        // Blocks until the worker has set its value, then copies the list of clip pointers, not
        // the samples. Later calls skip this and return the same vector.
        job.clips = job.pending.get();
        job.pending = {};  // the clips are held here only
        job.taken = true;
    }
    return job.clips;
}
