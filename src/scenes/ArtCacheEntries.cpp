// The asset cache's entries for made art: a picture as its size and pixels, sounds as an index of
// clips and one entry of samples each (16-bit for the effects), music tracks played straight from their
// entries.
#include "scenes/ArtCacheEntries.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <optional>

#include "art/Music.h"
#include "art/Sounds.h"
#include "art/Synth.h"
#include "engine/AssetCache.h"
#include "engine/CompressedStore.h"
#include "scenes/ArtAssets.h"

namespace {
// A picture: width and height (32-bit little-endian), then its RGBA bytes, written straight from the
// picture (no packed copy of it is made), to the cache or to the pictures packed in memory.
template <class Store>
bool StoreImage(const PixelImage& image, const Store& store) {
    uint8_t size[8];
    for (int i = 0; i < 4; ++i) {
        size[i] = static_cast<uint8_t>(static_cast<uint32_t>(image.width) >> (8 * i));
        size[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(image.height) >> (8 * i));
    }
    return store(8 + image.rgba.size(), [&](const std::function<bool(const uint8_t*, size_t)>& write) {
        return write(size, 8) && (image.rgba.empty() || write(image.rgba.data(), image.rgba.size()));
    });
}
bool StoreImage(const std::string& entry, const PixelImage& image) {
    return StoreImage(image,
                      [&entry](uint64_t n, const std::function<bool(const AssetCache::Writer&)>& make) {
                          return AssetCache::Store(entry, n, make);
                      });
}

std::atomic<bool> g_packInMemory{false};

// Unpacks in place: the pixels stay in the storage they were read into (moved down past the size), so
// a large picture is never held twice while it loads.
std::optional<PixelImage> UnpackImage(std::vector<uint8_t>&& bytes) {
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
    bytes.erase(bytes.begin(), bytes.begin() + 8);
    image.rgba = std::move(bytes);
    return image;
}

// Sounds: an index entry lists each clip's rate, sample count and name, one line per clip; each clip's
// samples are an entry of their own, read straight into the clip's storage (a long track is never held
// twice). The music's samples are floats; the effects' are 16-bit, and their index opens with a line
// that says so, so an index of float effects (as older builds kept them) is never read as theirs.
// ReadSoundIndex is false when the index is missing, of another format or makes no sense.
struct SoundIndexLine {
    int rate = 0;
    size_t count = 0;
    std::string name;
};
constexpr char kFloatIndex[] = "";
constexpr char kSixteenBitIndex[] = "16-bit samples\n";
bool ReadSoundIndex(const std::string& key, std::vector<SoundIndexLine>& lines, const std::string& format) {
    auto index = AssetCache::Load(key + " index");
    if (!index) return false;
    const std::string text(index->begin(), index->end());
    if (text.compare(0, format.size(), format) != 0) return false;
    size_t at = format.size();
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
std::string SoundIndexLineOf(const SoundIndexLine& line) {
    return std::to_string(line.rate) + " " + std::to_string(line.count) + " " + line.name + "\n";
}
std::string SamplesKey(const std::string& key, size_t i) {
    return key + " samples " + std::to_string(i);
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

// A music track with no cache file to play from (as in the browser): made as it is heard, a block at a
// time, so no more than a block of it is ever held. Its loudness is measured here, once.
class MadeAsHeard final : public AudioClip::Source {
public:
    explicit MadeAsHeard(int i) : track_(i) {}
    bool Read(size_t first, size_t count, float* out) override {
        track_.Read(first, count, out);
        return true;
    }

private:
    Music::Track track_;
};

std::shared_ptr<AudioClip> TrackMadeAsHeard(int i) {
    return AudioClip::Streamed(Music::TrackName(i), Synth::kRate, 1, static_cast<int>(Music::TrackLength(i)),
                               std::make_unique<MadeAsHeard>(i));
}

std::shared_ptr<AudioClip> StreamedClip(const std::string& key, size_t i, const SoundIndexLine& line) {
    auto entry = AssetCache::OpenEntry(SamplesKey(key, i));
    if (!entry || entry->size() != line.count * sizeof(float) || line.count > size_t(INT32_MAX))
        return nullptr;
    return AudioClip::Streamed(line.name, line.rate, 1, static_cast<int>(line.count),
                               std::make_unique<CachedSamples>(std::move(entry)));
}
}  // namespace

PixelImage ArtCacheEntries::Image(const std::string& key, const std::function<PixelImage()>& make) {
    if (auto bytes = AssetCache::Load("picture " + key))
        if (auto image = UnpackImage(std::move(*bytes))) return std::move(*image);
    std::vector<uint8_t> packed;
    if (CompressedStore::LoadInto("picture " + key, [&packed](size_t n) {
            packed.resize(n);
            return packed.data();
        }))
        if (auto image = UnpackImage(std::move(packed))) return std::move(*image);
    PixelImage image = make();
    Keep(key, image);
    return image;
}

std::vector<uint8_t> ArtCacheEntries::Pixels(const std::string& key, int w, int h,
                                             const std::function<PixelImage()>& make) {
    PixelImage image = Image(key, make);
    if (image.width != w || image.height != h) {
        image = make();
        Keep(key, image);
    }
    return std::move(image.rgba);
}

bool ArtCacheEntries::Keep(const std::string& key, const PixelImage& image) {
    return AssetCache::enabled() && StoreImage("picture " + key, image);
}

bool ArtCacheEntries::HasImage(const std::string& key) {
    return AssetCache::Holds("picture " + key) || CompressedStore::Holds("picture " + key);
}

void ArtCacheEntries::PackInMemory(bool on) {
    g_packInMemory = on;
}

bool ArtCacheEntries::KeepOrPack(const std::string& key, const PixelImage& image) {
    if (AssetCache::enabled()) return Keep(key, image);
    if (!g_packInMemory) return false;
    return StoreImage(image,
                      [&key](uint64_t n, const std::function<bool(const CompressedStore::Writer&)>& make) {
                          return CompressedStore::Store("picture " + key, n, make);
                      });
}

std::vector<std::shared_ptr<AudioClip>> ArtCacheEntries::Clips16(const std::string& key, int count,
                                                                  const std::function<SoundClipData(int)>& make) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    std::vector<SoundIndexLine> lines;
    if (ReadSoundIndex(key, lines, kSixteenBitIndex) && static_cast<int>(lines.size()) == count) {
        bool ok = true;
        for (size_t i = 0; ok && i < lines.size(); ++i) {
            std::vector<int16_t> samples;
            const size_t n = lines[i].count;
            ok = AssetCache::LoadInto(SamplesKey(key, i), [&samples, n](size_t bytes) -> uint8_t* {
                if (bytes != n * sizeof(int16_t)) return nullptr;
                samples.resize(n);
                return reinterpret_cast<uint8_t*>(samples.data());
            });
            if (ok)
                clips.push_back(AudioClip::FromSamples16(lines[i].name, lines[i].rate, 1, std::move(samples)));
        }
        if (ok) return clips;
        clips.clear();
    }
    std::string index = kSixteenBitIndex;
    bool kept = AssetCache::enabled();
    for (int i = 0; i < count; ++i) {
        SoundClipData made = make(i);
        std::vector<int16_t> samples;
        AudioClip::Append16(samples, made.samples.data(), made.samples.size());
        std::vector<float>().swap(made.samples);
        if (kept)
            kept = AssetCache::Store(SamplesKey(key, static_cast<size_t>(i)),
                                     reinterpret_cast<const uint8_t*>(samples.data()),
                                     samples.size() * sizeof(int16_t));
        index += SoundIndexLineOf({made.sampleRate, samples.size(), made.name});
        clips.push_back(
            AudioClip::FromSamples16(std::move(made.name), made.sampleRate, 1, std::move(samples)));
    }
    // The index goes last: a run killed before it finds no index and makes everything again.
    if (kept) AssetCache::Store(key + " index", std::vector<uint8_t>(index.begin(), index.end()));
    return clips;
}

// The music: with the cache on, every track plays from its cache file and only a few blocks of it are
// ever in memory; a track is made (one at a time) only when its file is missing or unusable. With the
// cache off or unwritable, each track is made again as it is heard.
std::vector<std::shared_ptr<AudioClip>> ArtCacheEntries::Music() {
    const std::string key = "music";
    std::vector<std::shared_ptr<AudioClip>> clips;
    if (!AssetCache::enabled()) {
        for (int i = 0; i < Music::TrackCount(); ++i) clips.push_back(TrackMadeAsHeard(i));
        return clips;
    }
    std::vector<SoundIndexLine> lines;
    if (ReadSoundIndex(key, lines, kFloatIndex) && static_cast<int>(lines.size()) == Music::TrackCount()) {
        for (size_t i = 0; i < lines.size(); ++i) {
            auto clip = StreamedClip(key, i, lines[i]);
            if (!clip) break;
            clips.push_back(std::move(clip));
        }
        if (clips.size() == lines.size()) return clips;
        clips.clear();
    }
    // Each track is written to its file as it is made, a block at a time, so a whole track is never
    // held in memory; only when its file cannot be written is it made again as it is heard.
    std::string index;
    bool allStored = true;
    for (int i = 0; i < Music::TrackCount(); ++i) {
        const SoundIndexLine line{Synth::kRate, Music::TrackLength(i), Music::TrackName(i)};
        index += SoundIndexLineOf(line);
        const bool stored = AssetCache::Store(
            SamplesKey(key, static_cast<size_t>(i)), line.count * sizeof(float),
            [i](const AssetCache::Writer& write) {
                return Music::MakeTrack(i, [&write](const float* samples, size_t n) {
                    return write(reinterpret_cast<const uint8_t*>(samples), n * sizeof(float));
                });
            });
        allStored = allStored && stored;
        std::shared_ptr<AudioClip> clip;
        if (stored) clip = StreamedClip(key, static_cast<size_t>(i), line);
        clips.push_back(clip ? clip : TrackMadeAsHeard(i));
    }
    // The index goes last: a run killed before it finds no index and makes the music again.
    if (allStored) AssetCache::Store(key + " index", std::vector<uint8_t>(index.begin(), index.end()));
    return clips;
}
