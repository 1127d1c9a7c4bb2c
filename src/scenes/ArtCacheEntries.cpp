// The asset cache's entries for made art: a picture as its size and pixels, sounds as an index of
// clips and one entry of samples each, music tracks played straight from their entries.
#include "scenes/ArtCacheEntries.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

#include "art/Music.h"
#include "art/Sounds.h"
#include "art/Synth.h"
#include "engine/AssetCache.h"
#include "scenes/ArtAssets.h"

namespace {
// A picture: width and height (32-bit little-endian), then its RGBA bytes, written straight from the
// picture (no packed copy of it is made).
bool StoreImage(const std::string& entry, const PixelImage& image) {
    uint8_t size[8];
    for (int i = 0; i < 4; ++i) {
        size[i] = static_cast<uint8_t>(static_cast<uint32_t>(image.width) >> (8 * i));
        size[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(image.height) >> (8 * i));
    }
    return AssetCache::Store(entry, 8 + image.rgba.size(), [&](const AssetCache::Writer& write) {
        return write(size, 8) && (image.rgba.empty() || write(image.rgba.data(), image.rgba.size()));
    });
}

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
std::string SoundIndexLineOf(const SoundIndexLine& line) {
    return std::to_string(line.rate) + " " + std::to_string(line.count) + " " + line.name + "\n";
}
std::string SamplesKey(const std::string& key, size_t i) {
    return key + " samples " + std::to_string(i);
}
bool StoreSamples(const std::string& key, size_t i, const SoundClipData& clip) {
    return AssetCache::Store(SamplesKey(key, i), reinterpret_cast<const uint8_t*>(clip.samples.data()),
                             clip.samples.size() * sizeof(float));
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

// A music track held in memory (no cache file to play it from): made a block at a time straight into
// 16-bit samples, so neither a float copy of it nor of the other track is ever held.
std::shared_ptr<AudioClip> HeldTrack(int i) {
    std::vector<int16_t> samples;
    samples.reserve(Music::TrackLength(i));
    Music::MakeTrack(i, [&samples](const float* block, size_t n) {
        AudioClip::Append16(samples, block, n);
        return true;
    });
    return AudioClip::FromSamples16(Music::TrackName(i), Synth::kRate, 1, std::move(samples));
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
    const std::string entry = "picture " + key;
    if (auto bytes = AssetCache::Load(entry))
        if (auto image = UnpackImage(std::move(*bytes))) return std::move(*image);
    PixelImage image = make();
    if (AssetCache::enabled()) StoreImage(entry, image);
    return image;
}

bool ArtCacheEntries::HasImage(const std::string& key) {
    return AssetCache::Holds("picture " + key);
}

std::vector<SoundClipData> ArtCacheEntries::Sounds(const std::string& key,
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
            index += SoundIndexLineOf({clips[i].sampleRate, clips[i].samples.size(), clips[i].name});
            StoreSamples(key, i, clips[i]);
        }
        // The index goes last: a run killed before it finds no index and makes everything again.
        AssetCache::Store(key + " index", std::vector<uint8_t>(index.begin(), index.end()));
    }
    return clips;
}

std::vector<std::shared_ptr<AudioClip>> ArtCacheEntries::Clips16(
    const std::string& key, const std::function<std::vector<SoundClipData>()>& make) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    std::vector<SoundIndexLine> lines;
    if (ReadSoundIndex(key, lines)) {
        bool ok = true;
        for (size_t i = 0; ok && i < lines.size(); ++i) {
            auto entry = AssetCache::OpenEntry(SamplesKey(key, i));
            const size_t count = lines[i].count;
            ok = entry && entry->size() == count * sizeof(float);
            std::vector<int16_t> samples;
            if (ok) samples.reserve(count);
            float piece[4096];
            for (size_t first = 0; ok && first < count; first += std::size(piece)) {
                const size_t n = std::min(std::size(piece), count - first);
                ok = entry->ReadAt(first * sizeof(float), piece, n * sizeof(float));
                if (ok) AudioClip::Append16(samples, piece, n);
            }
            if (ok)
                clips.push_back(
                    AudioClip::FromSamples16(lines[i].name, lines[i].rate, 1, std::move(samples)));
        }
        if (ok) return clips;
        clips.clear();
    }
    std::vector<SoundClipData> made = Sounds(key, make);
    for (SoundClipData& data : made) {
        std::vector<int16_t> samples;
        AudioClip::Append16(samples, data.samples.data(), data.samples.size());
        std::vector<float>().swap(data.samples);
        clips.push_back(
            AudioClip::FromSamples16(std::move(data.name), data.sampleRate, 1, std::move(samples)));
    }
    return clips;
}

// The music: with the cache on, every track plays from its cache file and only a few blocks of it are
// ever in memory; a track is made (one at a time) only when its file is missing or unusable. With the
// cache off or unwritable, the tracks are held in memory.
std::vector<std::shared_ptr<AudioClip>> ArtCacheEntries::Music() {
    const std::string key = "music";
    std::vector<std::shared_ptr<AudioClip>> clips;
    if (!AssetCache::enabled()) {
        for (int i = 0; i < Music::TrackCount(); ++i) clips.push_back(HeldTrack(i));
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
    // Each track is written to its file as it is made, a block at a time, so a whole track is never
    // held in memory; only when its file cannot be written is it made again whole and held.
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
        clips.push_back(clip ? clip : HeldTrack(i));
    }
    // The index goes last: a run killed before it finds no index and makes the music again.
    if (allStored) AssetCache::Store(key + " index", std::vector<uint8_t>(index.begin(), index.end()));
    return clips;
}
