// Packaged text resources and the platform's folders and local clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/ResourcePack.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

fs::path MakeTempDir(const char* stem) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ResourcesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempDir("decant-res");
        ASSERT_FALSE(root_.empty());
        WriteAll(root_ / "Levels" / "0001.txt", "{\"tube_count\":3}");
        WriteAll(root_ / "jsonData.txt", "{\"LevelAllowADS\":2}");
        WriteAll(root_ / "bom.txt", "\xEF\xBB\xBF{}");
        WriteAll(root_ / "empty.txt", "");
        WriteAll(root_.parent_path() / (root_.filename().string() + "-secret.txt"), "outside");
        Resources::SetRoot(root_.string());
    }
    void TearDown() override {
        Resources::SetRoot("");
        Log::StopCapture();
        fs::remove(root_.parent_path() / (root_.filename().string() + "-secret.txt"));
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_F(ResourcesFolder, LoadsPresentTextsByName) {
    EXPECT_EQ(Resources::LoadText("Levels/0001"), std::optional<std::string>("{\"tube_count\":3}"));
    EXPECT_EQ(Resources::LoadText("jsonData"), std::optional<std::string>("{\"LevelAllowADS\":2}"));
    EXPECT_EQ(Resources::LoadText("bom"), std::optional<std::string>("{}"));
    EXPECT_EQ(Resources::LoadText("empty"), std::optional<std::string>(""));
}

TEST_F(ResourcesFolder, AbsentResourcesAreNothingWithoutComplaint) {
    Log::StartCapture();
    EXPECT_EQ(Resources::LoadText("Levels/0002"), std::nullopt);   // the end of the level library
    EXPECT_EQ(Resources::LoadText("Levels"), std::nullopt);        // a folder is not a text
    EXPECT_EQ(Resources::LoadText("jsonData.txt"), std::nullopt);  // the extension is ours to add
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(ResourcesFolder, NamesThatLeaveTheFolderAreRefusedWithAWarning) {
    const std::string outside = "../" + root_.filename().string() + "-secret";
    const std::string cases[] = {
        outside,          "Levels/../../" + root_.filename().string() + "-secret",
        "/etc/passwd",    "..",
        "Levels\\..\\x",  std::string("Levels/0001\0x", 13),
        "C:/Windows/win", "",
    };
    for (const auto& name : cases) {
        SCOPED_TRACE(name);
        Log::StartCapture();
        EXPECT_FALSE(Resources::IsSafeName(name));
        EXPECT_EQ(Resources::LoadText(name), std::nullopt);
        EXPECT_TRUE(Log::Contains("Refused resource name"));
        Log::StopCapture();
    }
    // Dots inside names are fine; only a whole ".." step leaves the folder.
    EXPECT_TRUE(Resources::IsSafeName("Levels/0001"));
    EXPECT_TRUE(Resources::IsSafeName("a..b/c.d"));
}

// The browser build ships the level library as one pack: the game reads the same texts from it as from
// the folder, and a folder beside a pack wins (the editor saves into the folder).
TEST_F(ResourcesFolder, APackedFolderReadsAsTheFolderDid) {
    const std::map<std::string, std::string> texts = {
        {"0000", "{\"tube_count\":2}"}, {"0001", "\xEF\xBB\xBF{\"tube_count\":3}"}, {"0002", ""}, {"0010", "x\ny"}};
    for (const auto& [name, text] : texts) WriteAll(root_ / "Packed" / (name + ".txt"), text);
    Resources::SetRoot(root_.string());
    std::vector<std::string> fromFolder = Resources::Names("Packed");
    std::vector<std::optional<std::string>> folderTexts;
    std::vector<std::optional<size_t>> folderSizes;
    std::sort(fromFolder.begin(), fromFolder.end());
    for (const auto& n : fromFolder) {
        folderTexts.push_back(Resources::LoadText("Packed/" + n));
        folderSizes.push_back(Resources::Size("Packed/" + n));
    }

    fs::rename(root_ / "Packed", root_ / "Packed-folder");
    // Plain, deflated whole, and deflated a text or two a block (an empty text lies in no block).
    for (size_t block : {size_t{0}, ResourcePack::kReadBlock, size_t{20}}) {
        SCOPED_TRACE(block);
        WriteAll(root_ / "Packed.pack", ResourcePack::Make(texts, block));
        Resources::SetRoot(root_.string());
        Log::StartCapture();
        std::vector<std::string> fromPack = Resources::Names("Packed");
        std::sort(fromPack.begin(), fromPack.end());
        EXPECT_EQ(fromPack, fromFolder);
        for (size_t i = 0; i < fromFolder.size(); ++i) {
            SCOPED_TRACE(fromFolder[i]);
            EXPECT_EQ(Resources::LoadText("Packed/" + fromFolder[i]), folderTexts[i]);
            EXPECT_EQ(Resources::Size("Packed/" + fromFolder[i]), folderSizes[i]);
        }
        EXPECT_EQ(Resources::LoadText("Packed/0003"), std::nullopt);
        EXPECT_EQ(Resources::Size("Packed/0003"), std::nullopt);
        EXPECT_EQ(Resources::LoadText("Packed"), std::nullopt);
        EXPECT_TRUE(Log::Captured().empty());
        // The same pack parsed from memory reads the same.
        std::string error;
        auto parsed = ResourcePack::Parse(ResourcePack::Make(texts, block), error);
        ASSERT_TRUE(parsed) << error;
        for (const auto& [name, text] : texts)
            EXPECT_EQ(parsed->Find(name), std::optional<std::string>(text));
    }

    // A folder beside the pack is read instead of it.
    WriteAll(root_ / "Packed" / "0000.txt", "from the folder");
    Resources::SetRoot(root_.string());
    EXPECT_EQ(Resources::LoadText("Packed/0000"), std::optional<std::string>("from the folder"));
    EXPECT_EQ(Resources::Names("Packed"), std::vector<std::string>{"0000"});
}

// A pack read from its file keeps only its list and the block of the file read last: a list longer than
// the pack's first read is whole, texts are read from the file a block at a time, and a file changed
// afterwards is what is read when another block is needed.
TEST_F(ResourcesFolder, APackKeepsItsListAndReadsItsTextsFromItsFileABlockAtATime) {
    std::map<std::string, std::string> texts, shouted;
    const size_t size = 2000;  // 400 of them: a pack of a few blocks
    for (int i = 0; i < 400; ++i) {
        const std::string name = "level-with-a-long-name-" + std::to_string(1000 + i);
        texts[name] = std::string(size - static_cast<size_t>(i % 37), 'a' + static_cast<char>(i % 26));
        shouted[name] = std::string(texts[name].size(), 'A' + static_cast<char>(i % 26));
    }
    ASSERT_GT(ResourcePack::Make(texts).size(), 3 * ResourcePack::kReadBlock);
    WriteAll(root_ / "Long.pack", ResourcePack::Make(texts));
    Resources::SetRoot(root_.string());
    EXPECT_EQ(Resources::Names("Long").size(), texts.size());
    for (const auto& [name, text] : texts) {
        ASSERT_EQ(Resources::LoadText("Long/" + name), std::optional<std::string>(text)) << name;
        EXPECT_EQ(Resources::Size("Long/" + name), std::optional<size_t>(text.size())) << name;
    }

    // Read from several threads at once (the library's load and the main thread), every text whole.
    {
        std::vector<std::thread> readers;
        std::vector<int> wrong(4, 0);
        for (int t = 0; t < 4; ++t)
            readers.emplace_back([&, t] {
                for (auto it = texts.begin(); it != texts.end(); ++it)
                    if (std::distance(texts.begin(), it) % 4 == t || t == 0)
                        wrong[t] += Resources::LoadText("Long/" + it->first) !=
                                    std::optional<std::string>(it->second);
            });
        for (auto& r : readers) r.join();
        EXPECT_EQ(wrong, std::vector<int>(4, 0));
    }

    // The same list with other texts of the same sizes: the first text, blocks away from the one read
    // last, is read as the file now is.
    WriteAll(root_ / "Long.pack", ResourcePack::Make(shouted));
    EXPECT_EQ(Resources::LoadText("Long/" + shouted.begin()->first),
              std::optional<std::string>(shouted.begin()->second));

    // Cut short under the game: a text past the end is missing, never made up or crashed on.
    const std::string whole = ResourcePack::Make(shouted);
    WriteAll(root_ / "Long.pack", whole.substr(0, whole.size() - 40));
    EXPECT_EQ(Resources::LoadText("Long/" + shouted.rbegin()->first), std::nullopt);
    EXPECT_EQ(Resources::LoadText("Long/" + shouted.begin()->first),
              std::optional<std::string>(shouted.begin()->second));
}

// A deflated pack (the browser's level library) reads every text as the plain one does, from several
// threads at once, holding one block inflated; a damaged block loses only its own texts, never giving
// a made-up one, and a pack cut short loses its last block's.
TEST_F(ResourcesFolder, ADeflatedPackReadsAsThePlainOneAndADamagedBlockLosesOnlyItsTexts) {
    std::map<std::string, std::string> texts;
    for (int i = 0; i < 400; ++i)
        texts["level-" + std::to_string(1000 + i)] = "{\"tube_count\":" + std::to_string(i % 13) +
                                                     ",\"balls\":[" +
                                                     std::string(1900 + i % 37, "0123456789,"[i % 11]) + "]}";
    const std::string plain = ResourcePack::Make(texts),
                      deflated = ResourcePack::Make(texts, ResourcePack::kReadBlock);
    EXPECT_LT(deflated.size(), plain.size() / 8) << "held a fraction of its size";
    WriteAll(root_ / "Small.pack", deflated);
    Resources::SetRoot(root_.string());
    EXPECT_EQ(Resources::Names("Small").size(), texts.size());
    {
        std::vector<std::thread> readers;
        std::vector<int> wrong(4, 0);
        for (int t = 0; t < 4; ++t)
            readers.emplace_back([&, t] {
                for (int round = 0; round < 2; ++round)
                    for (auto it = texts.begin(); it != texts.end(); ++it)
                        if (std::distance(texts.begin(), it) % 4 == t || t == 0)
                            wrong[t] += Resources::LoadText("Small/" + it->first) !=
                                            std::optional<std::string>(it->second) ||
                                        Resources::Size("Small/" + it->first) !=
                                            std::optional<size_t>(it->second.size());
            });
        for (auto& r : readers) r.join();
        EXPECT_EQ(wrong, std::vector<int>(4, 0));
    }

    // A byte changed in the first block's deflated bytes (just past the lists): its texts are missing,
    // the later blocks' read as made.
    std::string spoilt = deflated;
    const size_t body = deflated.find("\x78\xda");  // zlib's header at its best level opens every block
    ASSERT_NE(body, std::string::npos);
    spoilt[body + 40] = static_cast<char>(spoilt[body + 40] ^ 0x55);
    WriteAll(root_ / "Spoilt.pack", spoilt);
    const std::string cut = deflated.substr(0, deflated.size() - 10);
    WriteAll(root_ / "Cut.pack", cut);
    Resources::SetRoot(root_.string());
    for (const std::string& name : {texts.begin()->first, texts.rbegin()->first}) {
        const bool first = name == texts.begin()->first;
        SCOPED_TRACE(name);
        EXPECT_EQ(Resources::LoadText("Spoilt/" + name),
                  first ? std::nullopt : std::optional<std::string>(texts[name]));
    }
    // Cut short, the pack is refused whole (its list no longer fits the file), as a plain one is.
    Log::StartCapture();
    EXPECT_TRUE(Resources::Names("Cut").empty());
    EXPECT_TRUE(Log::Contains("shorter"));
}

// A damaged pack is refused whole with one clear error: its folder reads as empty and nothing crashes.
TEST_F(ResourcesFolder, ADamagedPackIsRefusedWithAClearError) {
    const std::string good = ResourcePack::Make({{"0000", "abc"}, {"0001", "defg"}});
    const std::string deflatedGood = ResourcePack::Make({{"0000", "abc"}, {"0001", "defg"}}, 4);
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "not a pack"},
        {"another file", "{\"tube_count\":3}", "not a pack"},
        {"cut short", good.substr(0, good.size() - 1), "shorter"},
        {"cut in its list", good.substr(0, 20), "damaged"},
        {"bytes after the texts", good + "h", "holds more"},
        {"a size past the end", "DECANT-PACK 1\n1\n0000 99999999999\nabc", "shorter"},
        {"a size that overflows", "DECANT-PACK 1\n2\na 18446744073709551615\nb 2\nabc", "damaged"},
        {"a huge count", "DECANT-PACK 1\n999999999999\n", "count"},
        {"a negative size", "DECANT-PACK 1\n1\n0000 -3\nabc", "damaged"},
        {"a name leaving the folder", "DECANT-PACK 1\n1\n../x 3\nabc", "damaged"},
        {"a name with a slash", "DECANT-PACK 1\n1\na/b 3\nabc", "damaged"},
        {"a name twice", "DECANT-PACK 1\n2\na 1\na 2\nabc", "twice"},
        {"no size", "DECANT-PACK 1\n1\n0000\nabc", "damaged"},
        {"another version", "DECANT-PACK 3\n0\n", "not a pack"},
        {"deflated, no count of blocks", "DECANT-PACK 2\n1\n0000 3\n", "count of blocks"},
        {"deflated, blocks short of the texts", "DECANT-PACK 2\n1\n0000 3\n1\n2 1\nx", "do not hold"},
        {"deflated, a block past the end", "DECANT-PACK 2\n1\n0000 3\n1\n3 99\nx", "block 1"},
        {"deflated, a text across two blocks", "DECANT-PACK 2\n2\na 2\nb 2\n2\n3 1\n1 1\nxy", "across"},
        {"deflated, bytes after its blocks", deflatedGood + "h", "holds more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(root_ / "Broken.pack", c.bytes);
        Resources::SetRoot(root_.string());
        Log::StartCapture();
        EXPECT_TRUE(Resources::Names("Broken").empty());
        EXPECT_EQ(Resources::LoadText("Broken/0000"), std::nullopt);
        EXPECT_EQ(Resources::Size("Broken/0000"), std::nullopt);
        EXPECT_TRUE(Log::Contains("The resource pack " + (root_ / "Broken.pack").string() + " cannot be used"));
        EXPECT_TRUE(Log::Contains(c.says)) << Log::Captured().size();
        // Said once, however often the folder is asked for.
        size_t errors = 0;
        for (const auto& line : Log::Captured()) errors += line.find("cannot be used") != std::string::npos;
        EXPECT_EQ(errors, 1u);
        Log::StopCapture();
    }
    std::string error;
    EXPECT_TRUE(ResourcePack::Parse(good, error).has_value()) << error;
    EXPECT_TRUE(ResourcePack::Parse(deflatedGood, error).has_value()) << error;
}

TEST(Resources, DefaultRootIsThePackagedAssets) {
    Resources::SetRoot("");
    EXPECT_EQ(Resources::Root(), Platform::AssetsPath());
}

TEST(Platform, AssetsFolderFollowsTheEnvironmentOrSitsBesideTheBinary) {
    const char* old = getenv("DECANT_ASSETS");
    const std::string saved = old ? old : "";
    setenv("DECANT_ASSETS", "/opt/decant/assets/", 1);
    EXPECT_EQ(Platform::AssetsPath(), "/opt/decant/assets");
    unsetenv("DECANT_ASSETS");
    const std::string beside = Platform::AssetsPath();
    EXPECT_EQ(fs::path(beside).filename(), "assets");
    EXPECT_TRUE(fs::path(beside).is_absolute());
    if (old) setenv("DECANT_ASSETS", saved.c_str(), 1);
}

TEST(Platform, DataFolderIsCreatedWithItsParents) {
    const fs::path base = MakeTempDir("decant-data");
    const fs::path nested = base / "a" / "b" / "c";
    ASSERT_TRUE(Platform::SetDataPath(nested.string() + "/"));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(Platform::DataPath(), nested.string());  // no trailing separator

    // A path through a plain file cannot be made: error, and the earlier choice stays.
    WriteAll(base / "file", "x");
    Log::StartCapture();
    EXPECT_FALSE(Platform::SetDataPath((base / "file" / "sub").string()));
    EXPECT_TRUE(Log::Contains("Could not create the data folder " + (base / "file" / "sub").string()));
    Log::StopCapture();
    EXPECT_EQ(Platform::DataPath(), nested.string());
    Platform::ResetDataPath();
    fs::remove_all(base);
}

// The shader cache's folder: in the user's own cache, made private, and refused when what is there
// is a planted link or a folder others may write (never the shared temporary folder).
TEST(Platform, TheUserCacheFolderIsTheUsersOwnAndPrivate) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("decant-cache-" + std::to_string(getpid()));
    fs::remove_all(base);
    const char* saved = getenv("XDG_CACHE_HOME");
    const std::string keep = saved ? saved : "";
    setenv("XDG_CACHE_HOME", base.c_str(), 1);

    const std::string made = Platform::UserCacheFolder("shaders");
    EXPECT_EQ(made, (base / "shaders").string());
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);

    fs::create_directories(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", base / "linked");
    EXPECT_EQ(Platform::UserCacheFolder("linked"), "") << "a planted link is not our folder";
    fs::create_directories(base / "open");
    fs::permissions(base / "open", fs::perms::all);
    EXPECT_EQ(Platform::UserCacheFolder("open"), "") << "others may write there";

    if (saved)
        setenv("XDG_CACHE_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    fs::remove_all(base);
}

TEST(Platform, WholeDaysSinceTheReferenceMidnight) {
    const Platform::DateTime reference{2020, 12, 12, 0, 0, 0};
    struct Case {
        Platform::DateTime now;
        int64_t days;
    };
    const Case cases[] = {
        {{2020, 12, 12, 0, 0, 0}, 0},   {{2020, 12, 12, 23, 59, 59}, 0}, {{2020, 12, 13, 0, 0, 0}, 1},
        {{2020, 12, 31, 12, 0, 0}, 19}, {{2021, 3, 1, 0, 0, 0}, 79},     {{2024, 3, 1, 0, 0, 0}, 1175},
        {{2020, 12, 11, 12, 0, 0}, 0},  // half a day before: truncated toward zero
        {{2020, 12, 10, 0, 0, 0}, -2},  {{2020, 12, 9, 23, 0, 0}, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.now.year) + "-" + std::to_string(c.now.month) + "-" +
                     std::to_string(c.now.day) + " " + std::to_string(c.now.hour));
        EXPECT_EQ(c.now.WholeDaysSince(reference), c.days);
    }
    EXPECT_EQ((Platform::DateTime{2020, 12, 12, 1, 2, 3}.SecondsSince(reference)), 3723);
}

TEST(Platform, ClockOverrideStandsInForTheLocalClock) {
    const Platform::DateTime fixed{2021, 1, 1, 23, 59, 30};
    Platform::SetClockOverride([fixed] { return fixed; });
    EXPECT_EQ(Platform::LocalNow(), fixed);
    Platform::SetClockOverride(nullptr);
    const Platform::DateTime now = Platform::LocalNow();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

}  // namespace
