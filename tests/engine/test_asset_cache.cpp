// The asset cache in the data folder: what one version stored loads back byte for byte, and every file
// that is missing, damaged, stale, foreign or not a cache file at all reads as missing (never trusted),
// is written afresh by the next store, and loads again after that.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/AssetCache.h"
#include "engine/Log.h"
#include "harness/TestFiles.h"

namespace fs = std::filesystem;

namespace {
// Runs the asset cache against real files in a folder made for each test. Entries are stored and
// loaded through the public calls, while the tests reach behind them to read, overwrite or delete
// the files on disk. The cache is one global object, opened on a folder and a version string, so
// the fixture opens it before each test and closes it before deleting the folder. A failed load
// must be recoverable by storing the same key again.
class AssetCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testfiles::FreshFolder("decant_cache_",
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The cache gets a subfolder of its own, which leaves room beside it for other files such
        // as the blocked path below.
        AssetCache::Open((folder / "cache").string(), "v1");
    }
    void TearDown() override {
        AssetCache::Close();
        fs::remove_all(folder);
    }

    // Yields 3, 10, 17 and so on modulo 256. Since 7 is odd, 256 bytes in a row cover every byte
    // value, including zero and line endings, so text-mode handling or string truncation would
    // show. Each call returns the same bytes.
    static std::vector<uint8_t> Payload() {
        std::vector<uint8_t> p(5000);
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + 3);
        return p;
    }
    static std::string Read(const std::string& path) { return testfiles::ReadAll(path); }
    static void Write(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the next load.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    fs::path folder;
};
}  // namespace

TEST_F(AssetCacheTest, WhatIsStoredLoadsBackExactly) {
    EXPECT_FALSE(AssetCache::Load("picture logo")) << "nothing made yet";
    ASSERT_TRUE(AssetCache::Store("picture logo", Payload()));
    auto loaded = AssetCache::Load("picture logo");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, Payload());

    // Straight into the caller's storage, which must be the size the entry holds.
    std::vector<uint8_t> into;
    EXPECT_TRUE(AssetCache::LoadInto("picture logo", [&](size_t n) {
        // Resizing comes before data(), since it may move the storage.
        into.resize(n);
        return into.data();
    }));
    EXPECT_EQ(into, Payload());
    // A null pointer from the callback refuses the entry, and the load must then report failure
    // even though the file is good.
    EXPECT_FALSE(AssetCache::LoadInto("picture logo", [](size_t) -> uint8_t* { return nullptr; }));

    const std::string path = AssetCache::PathFor("picture logo");
    EXPECT_EQ(fs::path(path).parent_path(), folder / "cache") << "entries stay inside the cache folder";
    EXPECT_EQ(fs::path(AssetCache::PathFor("../../etc/passwd")).parent_path(), folder / "cache")
        << "a key never becomes a path";
}

TEST_F(AssetCacheTest, AnUnusableFileIsNeverTrustedAndIsMadeAgain) {
    ASSERT_TRUE(AssetCache::Store("picture logo", Payload()));
    ASSERT_TRUE(AssetCache::Store("picture panel", std::vector<uint8_t>(300, 9)));
    const std::string path = AssetCache::PathFor("picture logo");
    const std::string good = Read(path);
    const std::string other = Read(AssetCache::PathFor("picture panel"));
    ASSERT_GT(good.size(), Payload().size());

    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const std::vector<Case> cases = {
        {"a flipped payload byte",
         [&] {
             std::string b = good;
             b[b.size() - 100] ^= 0x40;
             Write(path, b);
         }},
        {"cut short", [&] { Write(path, good.substr(0, good.size() - 1)); }},
        {"cut inside the header", [&] { Write(path, good.substr(0, 12)); }},
        {"trailing bytes", [&] { Write(path, good + "x"); }},
        {"empty", [&] { Write(path, ""); }},
        {"not a cache file", [&] { Write(path, std::string(4096, 'z')); }},
        {"another entry's file", [&] { Write(path, other); }},
        {"made by another version",
         [&] {
             AssetCache::Open((folder / "cache").string(), "v0");
             AssetCache::Store("picture logo", std::vector<uint8_t>(10, 1));
             AssetCache::Open((folder / "cache").string(), "v1");
         }},
        {"an absurd length",
         [&] {
             std::string b = good;
             const size_t at = 8 + 4 + 2 + 4 + std::string("picture logo").size();  // magic, version, key
             for (int i = 0; i < 8; ++i) b[at + i] = '\xff';
             Write(path, b);
         }},
        {"missing", [&] { fs::remove(path); }},
    };
    for (const Case& c : cases) {
        c.spoil();
        EXPECT_FALSE(AssetCache::OpenEntry("picture logo")) << c.what << ": not opened for reading either";
        EXPECT_FALSE(AssetCache::Load("picture logo")) << c.what;
        ASSERT_TRUE(AssetCache::Store("picture logo", Payload())) << c.what;
        auto again = AssetCache::Load("picture logo");
        ASSERT_TRUE(again) << c.what << ": made again and stored afresh";
        EXPECT_EQ(*again, Payload()) << c.what;
    }
}

TEST_F(AssetCacheTest, AnOpenEntryReadsItsPayloadInPiecesUntilItIsClosed) {
    ASSERT_TRUE(AssetCache::Store("music samples 0", Payload()));
    auto entry = AssetCache::OpenEntry("music samples 0");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size(), Payload().size());
    std::vector<uint8_t> piece(100);
    ASSERT_TRUE(entry->ReadAt(4900, piece.data(), 100));
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), Payload().begin() + 4900));
    EXPECT_FALSE(entry->ReadAt(4950, piece.data(), 100)) << "past the end";
    EXPECT_FALSE(entry->ReadAt(~uint64_t(0), piece.data(), 1)) << "an offset that would wrap";

    // A newer entry renamed over the file, or the file removed, does not change what the open one reads.
    ASSERT_TRUE(AssetCache::Store("music samples 0", std::vector<uint8_t>(5000, 1)));
    ASSERT_TRUE(entry->ReadAt(0, piece.data(), 100));
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), Payload().begin()));
    fs::remove(AssetCache::PathFor("music samples 0"));
    ASSERT_TRUE(entry->ReadAt(4900, piece.data(), 100));
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), Payload().begin() + 4900));
    EXPECT_FALSE(AssetCache::OpenEntry("music samples 0"));
}

TEST_F(AssetCacheTest, OffOrUnwritableItStoresNothingAndSaysSo) {
    AssetCache::Close();
    EXPECT_FALSE(AssetCache::enabled());
    EXPECT_FALSE(AssetCache::Store("picture logo", Payload()));
    EXPECT_FALSE(AssetCache::Load("picture logo"));

    // A file where the folder should be: nothing can be written, and nothing breaks.
    Write((folder / "blocked").string(), "a file");
    // Open itself reports nothing here; the failure has to surface in Store and Load.
    AssetCache::Open((folder / "blocked").string(), "v1");
    EXPECT_FALSE(AssetCache::Store("picture logo", Payload()));
    EXPECT_FALSE(AssetCache::Load("picture logo"));
}

// Progress comes first on a nearly full disk: the cache writes nothing there, says so once, and a write
// that failed is not tried again and again (one line for a whole run, not one per picture).
TEST_F(AssetCacheTest, ALowDiskOrAFailedWriteKeepsNothingAndSaysSoOnce) {
    const uint64_t usual = AssetCache::MinimumFreeBytes();
    AssetCache::SetMinimumFreeBytes(uint64_t(1) << 62);  // more than any disk has
    Log::StartCapture();
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(AssetCache::Store("picture " + std::to_string(i), Payload()));
    EXPECT_FALSE(fs::exists(folder / "cache") && !fs::is_empty(folder / "cache"));
    AssetCache::SetMinimumFreeBytes(usual);
    EXPECT_TRUE(AssetCache::Store("picture room again", Payload())) << "space is looked at every time";

    // A write that fails (here: a file-size limit, as a full disk would): none is tried after it.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_FALSE(AssetCache::Store("picture cut", Payload()));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(AssetCache::Store("picture after " + std::to_string(i), Payload()));
    Log::StopCapture();
    int lines = 0;
    for (const std::string& l : Log::Captured()) lines += l.rfind("cache:", 0) == 0;
    EXPECT_EQ(lines, 2) << "one line for the low disk, one for the failed write";
    EXPECT_FALSE(AssetCache::Load("picture cut"));
    EXPECT_FALSE(AssetCache::Load("picture after 0"));
    EXPECT_TRUE(AssetCache::Load("picture room again"));
    for (const auto& e : fs::directory_iterator(folder / "cache"))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "no temporary left: " << e.path();

    AssetCache::Open((folder / "cache").string(), "v1");  // the next run tries again
    EXPECT_TRUE(AssetCache::Store("picture cut", Payload()));
}

// A payload made while it is written (a long sound a block at a time) is the same entry as one
// stored whole, however it is cut; a maker that stops or falls short leaves nothing, and the cache
// goes on keeping what comes next.
TEST_F(AssetCacheTest, APayloadWrittenInPiecesIsTheSameEntryAsOneStoredWhole) {
    std::vector<uint8_t> big(200 * 1024 + 13);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 251);
    ASSERT_TRUE(AssetCache::Store("whole", big));
    const std::string whole = Read(AssetCache::PathFor("whole"));
    for (size_t piece : {size_t(1), size_t(5), size_t(4096), size_t(70000), big.size()}) {
        ASSERT_TRUE(AssetCache::Store("whole", big.size(), [&](const AssetCache::Writer& write) {
            for (size_t at = 0; at < big.size(); at += piece)
                if (!write(big.data() + at, std::min(piece, big.size() - at))) return false;
            return true;
        })) << piece;
        EXPECT_EQ(Read(AssetCache::PathFor("whole")), whole) << "pieces of " << piece;
    }
    auto entry = AssetCache::OpenEntry("whole");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size(), big.size());

    EXPECT_FALSE(AssetCache::Store("short", big.size(), [&](const AssetCache::Writer& write) {
        return write(big.data(), big.size() - 1);
    }));
    EXPECT_FALSE(AssetCache::Store("stopped", big.size(), [](const AssetCache::Writer&) { return false; }));
    EXPECT_FALSE(AssetCache::Load("short"));
    EXPECT_FALSE(AssetCache::Load("stopped"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder / "cache"))
        if (e.path().string().find(".tmp") != std::string::npos) left.push_back(e.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_TRUE(AssetCache::Store("after", Payload())) << "a maker's stop is not a full disk";
}
