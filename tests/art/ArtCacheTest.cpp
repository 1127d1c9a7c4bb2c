// Pictures and sounds kept in the data folder's cache: a later start loads exactly what was made, and a
// damaged or stale entry is made again rather than shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "art/Backgrounds.h"
#include "art/Icons.h"
#include "art/Music.h"
#include "art/Pictures.h"
#include "art/UiArt.h"
#include "engine/AssetCache.h"
#include "engine/AudioClip.h"
#include "engine/CompressedStore.h"
#include "engine/services/WorkerPool.h"
#include "harness/BusyPool.h"
#include "harness/TestFiles.h"
#include "scenes/ArtAssets.h"
#include "scenes/ArtCacheEntries.h"

namespace fs = std::filesystem;

TEST(ArtCache, APictureIsMadeOnceThenLoadedAndMadeAgainWhenItsFileIsSpoilt) {
    const fs::path folder = testfiles::FreshFolder("decant_artcache_", "picture");
    ArtAssets::UseCache((folder / "cache").string());
    int made = 0;
    auto make = [&made] {
        ++made;
        return Pictures::WaterDrop(64);
    };
    const PixelImage fresh = Pictures::WaterDrop(64);

    EXPECT_EQ(ArtAssets::Made("test drop", make).rgba, fresh.rgba);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ArtAssets::Made("test drop", make).rgba, fresh.rgba) << "loaded, exactly as made";
    EXPECT_EQ(made, 1) << "a later start does not make it again";

    const std::string path = AssetCache::PathFor("picture test drop");
    ASSERT_TRUE(fs::exists(path));
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-10, std::ios::end);
        f.put('\x5a');
    }
    EXPECT_EQ(ArtAssets::Made("test drop", make).rgba, fresh.rgba) << "a damaged file is not shown";
    EXPECT_EQ(made, 2);
    EXPECT_EQ(ArtAssets::Made("test drop", make).rgba, fresh.rgba);
    EXPECT_EQ(made, 2) << "and the entry was written afresh";

    // An older build's entry under the same key is made again.
    AssetCache::Open((folder / "cache").string(), "an older build");
    EXPECT_EQ(ArtAssets::Made("test drop", make).rgba, fresh.rgba);
    EXPECT_EQ(made, 3);
    AssetCache::Close();
    fs::remove_all(folder);
}

// The music is made once, then every start plays it from its cache files, a block at a time, sample for
// sample what was made. Spoilt, it is made again; with no cache (as in the browser) each track is made
// again as it is heard, still sample for sample, and none of it is held whole.
TEST(ArtCache, TheMusicPlaysFromItsCacheFilesExactlyAsMade) {
    const fs::path folder = testfiles::FreshFolder("decant_artcache_", "music");
    std::vector<SoundClipData> made;
    for (int i = 0; i < Music::TrackCount(); ++i) made.push_back(Music::MakeTrack(i));
    auto same = [&made](const std::vector<std::shared_ptr<AudioClip>>& clips) {
        ASSERT_EQ(clips.size(), made.size());
        for (size_t t = 0; t < clips.size(); ++t) {
            ASSERT_TRUE(clips[t]);
            EXPECT_TRUE(clips[t]->streamed()) << t;
            EXPECT_TRUE(clips[t]->samples().empty() && clips[t]->samples16().empty()) << t;
            EXPECT_EQ(clips[t]->name, made[t].name);
            ASSERT_EQ(static_cast<size_t>(clips[t]->frames()), made[t].samples.size());
            for (size_t i = 0; i < made[t].samples.size(); ++i) {
                if (clips[t]->Sample(static_cast<int>(i), 0) != made[t].samples[i])
                    FAIL() << t << " at " << i;
            }
        }
    };

    ArtAssets::UseCache((folder / "cache").string());
    same(ArtAssets::LoadMusic());  // made, stored, and played from the files
    const std::string first = AssetCache::PathFor("music samples 0");
    ASSERT_TRUE(fs::exists(first));
    const auto written = fs::last_write_time(first);
    same(ArtAssets::LoadMusic());
    EXPECT_EQ(fs::last_write_time(first), written) << "a later start does not make it again";

    {
        std::fstream f(first, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-1000, std::ios::end);
        f.put('\x11');
    }
    same(ArtAssets::LoadMusic());  // the spoilt track made again, and still exact

    AssetCache::Close();
    same(ArtAssets::LoadMusic());
    fs::remove_all(folder);
}

// With the cache on, a shop tile's texture holds no pixels until the shop first shows it, and then
// reads back exactly what was made; with it off, the tile holds its pixels from the start.
TEST(ArtCache, AShopTileHoldsNoPixelsUntilShownAndThenReadsBackWhatWasMade) {
    const fs::path folder = testfiles::FreshFolder("decant_artcache_", "tiles");
    ArtAssets::UseCache((folder / "cache").string());
    auto cached = ArtAssets::BackgroundPreview(3);
    ASSERT_TRUE(cached);
    EXPECT_FALSE(cached->pixelsMade()) << "nothing held before the shop shows it";
    EXPECT_EQ(cached->width(), 270);
    EXPECT_EQ(cached->height(), 480);
    const std::vector<uint8_t> shown = cached->pixels();
    EXPECT_EQ(shown, Backgrounds::Make(3).image.Scaled(270, 480).rgba) << "read back exactly as made";

    AssetCache::Close();
    auto made = ArtAssets::TubePreview(2);
    EXPECT_TRUE(made->pixelsMade()) << "no cache file to read back from";
    const fs::path other = testfiles::FreshFolder("decant_artcache_", "tiles2");
    ArtAssets::UseCache((other / "cache").string());
    auto again = ArtAssets::TubePreview(2);  // same key: the one texture already made
    EXPECT_EQ(again, made);
    EXPECT_EQ(cached->pixels(), shown);
    AssetCache::Close();
    fs::remove_all(folder);
    fs::remove_all(other);
}

// The effects are held as 16-bit clips and kept as 16-bit entries: made (one at a time) or loaded, each
// sample is the made one to within half a step, names and rates kept; a spoilt entry, or entries of the
// float format older builds kept, are made again rather than read; with no cache they are made every time.
TEST(ArtCache, SixteenBitClipsMatchTheMadeSoundsFromEveryPath) {
    const fs::path folder = testfiles::FreshFolder("decant_artcache_", "clips16");
    std::vector<int> asked;
    auto make = [&asked](int i) {
        asked.push_back(i);
        SoundClipData clip;
        clip.name = i == 0 ? "rise" : "fall";
        clip.sampleRate = i == 0 ? 44100 : 22050;
        if (i == 0)
            for (int k = 0; k < 9000; ++k) clip.samples.push_back(std::sin(k * 0.01f) * 0.7f);
        else {
            for (int k = 0; k < 5000; ++k) clip.samples.push_back(-0.999f + k * 0.0004f);
            clip.samples.push_back(1.5f);  // out of range: held at full scale, not wrapped round
        }
        return clip;
    };
    const std::vector<SoundClipData> expected = {make(0), make(1)};
    auto same = [&expected](const std::vector<std::shared_ptr<AudioClip>>& clips) {
        ASSERT_EQ(clips.size(), expected.size());
        for (size_t c = 0; c < clips.size(); ++c) {
            ASSERT_TRUE(clips[c]);
            EXPECT_EQ(clips[c]->name, expected[c].name);
            EXPECT_EQ(clips[c]->sampleRate(), expected[c].sampleRate);
            ASSERT_EQ(static_cast<size_t>(clips[c]->frames()), expected[c].samples.size());
            for (size_t i = 0; i < expected[c].samples.size(); ++i) {
                const float want = std::clamp(expected[c].samples[i], -1.0f, 1.0f);
                ASSERT_NEAR(clips[c]->Sample(static_cast<int>(i), 0), want, 0.5f / 32767 + 1e-7f)
                    << c << " " << i;
            }
        }
    };
    const std::vector<int> eachOnce = {0, 1};
    ArtAssets::UseCache((folder / "cache").string());
    // The float entries an older build kept under the same key: an index of rate, count and name, and
    // each clip's samples as floats. Read as 16-bit samples they would be noise of twice the length.
    {
        std::string index;
        for (size_t c = 0; c < expected.size(); ++c) {
            index += std::to_string(expected[c].sampleRate) + " " + std::to_string(expected[c].samples.size()) +
                     " " + expected[c].name + "\n";
            ASSERT_TRUE(AssetCache::Store("test clips samples " + std::to_string(c),
                                          reinterpret_cast<const uint8_t*>(expected[c].samples.data()),
                                          expected[c].samples.size() * sizeof(float)));
        }
        ASSERT_TRUE(AssetCache::Store("test clips index", std::vector<uint8_t>(index.begin(), index.end())));
    }
    asked.clear();
    same(ArtCacheEntries::Clips16("test clips", 2, make));
    EXPECT_EQ(asked, eachOnce) << "the float entries are made again, each sound once, in order";
    asked.clear();
    same(ArtCacheEntries::Clips16("test clips", 2, make));
    EXPECT_TRUE(asked.empty()) << "loaded from the cache";
    EXPECT_EQ(fs::file_size(AssetCache::PathFor("test clips samples 0")) -
                  fs::file_size(AssetCache::PathFor("test clips samples 1")),
              (9000 - 5001) * sizeof(int16_t))
        << "kept as 16-bit samples";
    {
        std::fstream f(AssetCache::PathFor("test clips samples 1"),
                       std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-100, std::ios::end);
        f.put('\x7f');
    }
    same(ArtCacheEntries::Clips16("test clips", 2, make));
    EXPECT_EQ(asked, eachOnce) << "a spoilt entry is made again";
    asked.clear();
    same(ArtCacheEntries::Clips16("test clips", 2, make));
    EXPECT_TRUE(asked.empty()) << "and kept again";
    AssetCache::Close();
    same(ArtCacheEntries::Clips16("test clips", 2, make));
    EXPECT_EQ(asked, eachOnce);
    fs::remove_all(folder);
}

// The browser build makes the pictures a scene asks for on the picture worker: each texture is the
// picture made at once, its pixels only waited for when first read, and a worker's own request is
// made on the spot.
TEST(ArtAssets, PicturesMadeAheadAreThePicturesMadeAtOnce) {
    ArtAssets::MakeAhead(true);
    const ButtonColors blue = UiArt::Blue();
    const std::vector<std::pair<std::shared_ptr<Texture>, PixelImage>> cases = {
        {ArtAssets::Button(131, 57, 20, blue, "ahead test"), UiArt::Button(131, 57, 20, blue)},
        {ArtAssets::IconButton(IconKind::Next, 77, blue, "ahead test"), UiArt::IconButton(IconKind::Next, 77, blue)},
        {ArtAssets::Glyph(IconKind::Next, 61, Color{1, 0, 0, 1}), Icons::Glyph(IconKind::Next, 61, Color{1, 0, 0, 1})},
        {ArtAssets::Switch(83, 41, true), UiArt::Switch(83, 41, true)},
        {ArtAssets::WaterDrop(53), Pictures::WaterDrop(53)},
    };
    for (const auto& [texture, made] : cases) {
        SCOPED_TRACE(texture->debugName());
        EXPECT_FALSE(texture->pixelsMade()) << "not made on the asking thread";
        EXPECT_EQ(texture->width(), made.width);
        EXPECT_EQ(texture->height(), made.height);
        EXPECT_EQ(texture->pixels(), made.rgba);
    }
    EXPECT_EQ(ArtAssets::Button(131, 57, 20, blue, "ahead test"), cases[0].first) << "made once";
    auto fromWorker = std::async(std::launch::async, [] { return ArtAssets::WaterDrop(47); }).get();
    EXPECT_TRUE(fromWorker->pixelsMade());
    EXPECT_EQ(fromWorker->pixels(), Pictures::WaterDrop(47).rgba);
    ArtAssets::MakeAhead(false);
}

// With no cache (the browser), a picture made ahead is kept packed in memory and let go, then read
// back when first drawn, and again after its upload, as the picture made at once and without making it
// again; packing stays off unless turned on (the desktop's tools and tests hold what they make).
TEST(ArtAssets, PicturesMadeAheadWithNoCacheAreKeptPackedAndReadBackWhenDrawn) {
    AssetCache::Close();
    CompressedStore::Clear();
    ArtAssets::MakeAhead(true);
    auto unpacked = ArtAssets::Switch(87, 43, false);
    EXPECT_EQ(unpacked->pixels(), UiArt::Switch(87, 43, false).rgba);
    EXPECT_FALSE(ArtCacheEntries::HasImage("switch 87x43 off")) << "packing is off";
    EXPECT_EQ(CompressedStore::HeldBytes(), 0u);

    ArtCacheEntries::PackInMemory(true);
    int made = 0;
    auto make = [&made] {
        ++made;
        return UiArt::Button(301, 97, 30, UiArt::Blue());
    };
    const PixelImage button = UiArt::Button(301, 97, 30, UiArt::Blue());
    auto packed = ArtAssets::Picture("packed test button", 301, 97, make);
    auto drop = ArtAssets::WaterDrop(57);
    // Drawn before the pool made them, they would be made on the spot and not packed: wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(ArtCacheEntries::HasImage("packed test button") && ArtCacheEntries::HasImage("drop 57")) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(packed->pixels(), button.rgba);
    EXPECT_EQ(drop->pixels(), Pictures::WaterDrop(57).rgba);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(ArtCacheEntries::HasImage("packed test button"));
    EXPECT_TRUE(ArtCacheEntries::HasImage("drop 57"));
    EXPECT_LT(CompressedStore::HeldBytes(), button.rgba.size() / 4) << "held deflated";
    packed->PixelsUploaded();
    EXPECT_FALSE(packed->pixelsMade());
    EXPECT_EQ(packed->pixels(), button.rgba) << "read back after its upload";
    EXPECT_EQ(made, 1) << "not made again";

    // Backgrounds made with no cache are packed the same way, and read when first drawn.
    auto background = ArtAssets::Background(Backgrounds::Count() - 1).texture;
    EXPECT_FALSE(background->pixelsMade());
    EXPECT_EQ(background->pixels(), Backgrounds::Make(Backgrounds::Count() - 1).image.rgba);
    ArtCacheEntries::PackInMemory(false);
    ArtAssets::MakeAhead(false);
    CompressedStore::Clear();
}

// With no worker free (a browser's one worker busy), a picture asked for ahead is made by its first
// drawing rather than waited for, and it is the picture made at once.
TEST(ArtAssets, APictureMadeAheadIsMadeByItsFirstDrawingWhenNoWorkerIsFree) {
    ArtAssets::MakeAhead(true);
    const ButtonColors blue = UiArt::Blue();
    WorkerPool& pool = WorkerPool::Shared();
    BusyPool busy(pool, pool.size());
    const auto texture = ArtAssets::Button(133, 59, 20, blue, "busy test");
    EXPECT_FALSE(texture->pixelsMade());
    EXPECT_EQ(texture->pixels(), UiArt::Button(133, 59, 20, blue).rgba);
    busy.Release();
    EXPECT_FALSE(busy.outwaited()) << "the drawing waited for the pool";
    ArtAssets::MakeAhead(false);
}

// The music, made on a pool of one thread at the lowest priority, lets what is asked for meanwhile run
// between its blocks instead of after the whole of it (a second or more in a browser).
TEST(ArtAssets, TheMusicMadeOnOneWorkerLetsMoreUrgentWorkRunBetweenItsBlocks) {
    AssetCache::Close();  // made, not read from files
    WorkerPool pool(1);
    auto music = pool.Start<std::vector<std::shared_ptr<AudioClip>>>([] { return ArtAssets::LoadMusic(); },
                                                                     WorkerPool::Priority::Low);
    while (!music.started()) std::this_thread::yield();
    std::promise<bool> musicDoneThen;
    pool.Post([&] { musicDoneThen.set_value(music.ready()); }, WorkerPool::Priority::High);
    EXPECT_FALSE(musicDoneThen.get_future().get()) << "the urgent job waited for the whole music";
    EXPECT_EQ(music.Get().size(), static_cast<size_t>(Music::TrackCount()));
}

// A picture of known size already in the cache is not read while its scene is built, only when first
// drawn, and then it is the picture made; one not in the cache yet is made at once, kept in the cache
// and let go, and read back when first drawn; with the cache off it is held as made.
TEST(ArtCache, ACachedPictureOfKnownSizeIsReadWhenFirstDrawn) {
    const fs::path folder = testfiles::FreshFolder("decant_artcache_", "lazy");
    ArtAssets::UseCache((folder / "cache").string());
    int made = 0;
    auto make = [&made] {
        ++made;
        return Pictures::WaterDrop(41);
    };
    ArtAssets::Made("lazy drop cached", make);
    ASSERT_EQ(made, 1);
    auto cached = ArtAssets::Picture("lazy drop cached", 41, 41, make);
    EXPECT_FALSE(cached->pixelsMade()) << "not read at build";
    EXPECT_EQ(cached->pixels(), Pictures::WaterDrop(41).rgba);
    EXPECT_EQ(made, 1) << "read from the cache, not made";
    auto fresh = ArtAssets::Picture("lazy drop fresh", 41, 41, make);
    EXPECT_EQ(made, 2) << "made at once when the cache does not hold it";
    EXPECT_FALSE(fresh->pixelsMade()) << "and let go once kept";
    EXPECT_TRUE(ArtCacheEntries::HasImage("lazy drop fresh"));
    EXPECT_EQ(fresh->pixels(), Pictures::WaterDrop(41).rgba);
    EXPECT_EQ(made, 2) << "read back, not made again";
    // A cache file changed under the game to another size is never shown as this picture.
    ArtCacheEntries::Keep("lazy drop fresh", Pictures::WaterDrop(40));
    fresh->PixelsUploaded();
    EXPECT_EQ(fresh->pixels(), Pictures::WaterDrop(41).rgba);
    EXPECT_EQ(made, 3);
    AssetCache::Close();
    auto held = ArtAssets::Picture("lazy drop uncached", 41, 41, make);
    EXPECT_TRUE(held->pixelsMade()) << "no cache to read it back from";
    EXPECT_EQ(held->pixels(), Pictures::WaterDrop(41).rgba);
    fs::remove_all(folder);
}
