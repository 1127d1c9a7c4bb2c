// Pictures and sounds kept in the data folder's cache: a later start loads exactly what was made, and a
// damaged or stale entry is made again rather than shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "art/Pictures.h"
#include "engine/AssetCache.h"
#include "harness/TestFiles.h"
#include "scenes/ArtAssets.h"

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
