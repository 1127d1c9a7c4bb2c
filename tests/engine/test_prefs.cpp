// Preference store: types and defaults, cross-type reads, listing, durability across a kill, and
// damaged files moved aside while play goes on with defaults.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "decant-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / Prefs::kFileName).string();
        ASSERT_TRUE(Prefs::Open(path_));
    }
    void TearDown() override {
        Prefs::Close();
        Log::StopCapture();
        fs::remove_all(dir_);
    }
    void Reopen() {
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(path_));
    }
    std::vector<fs::path> DamagedCopies() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos)
                found.push_back(e.path());
        }
        return found;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(PrefsFile, EachTypeReadsBackAfterReopen) {
    Prefs::SetInt("currentLevel", 41);
    Prefs::SetInt("negative", std::numeric_limits<int>::min());
    Prefs::SetFloat("TimeShowAdDefault", 45.5f);
    Prefs::SetFloat("tiny", 1e-38f);
    Prefs::SetString("lastWaterDropAds", "1478");
    Prefs::SetString("withNul", std::string("a\0b", 3));
    Reopen();
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 41);
    EXPECT_EQ(Prefs::GetInt("negative"), std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 45.5f);
    EXPECT_EQ(Prefs::GetFloat("tiny"), 1e-38f);
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds"), "1478");
    EXPECT_EQ(Prefs::GetString("withNul"), std::string("a\0b", 3));
}

TEST_F(PrefsFile, AbsentKeysReadAsZeroOrEmptyOrTheGivenDefault) {
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 0);
    EXPECT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 0.0f);
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds"), "");
    EXPECT_EQ(Prefs::GetInt("waterDrop", 7), 7);
    EXPECT_EQ(Prefs::GetFloat("TimeShowAdDefault", 45.0f), 45.0f);
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds", "x"), "x");
    EXPECT_FALSE(Prefs::HasKey("waterDrop"));
}

TEST_F(PrefsFile, ReadsAcrossTypes) {
    struct Case {
        const char* what;
        void (*store)();
        int asInt;
        float asFloat;
        std::string asString;
    };
    // Defaults given to every read: -1, -1.5f, "dflt".
    const Case cases[] = {
        {"int read as float converts", [] { Prefs::SetInt("k", 3); }, 3, 3.0f, "dflt"},
        {"float read as int truncates", [] { Prefs::SetFloat("k", 2.9f); }, 2, 2.9f, "dflt"},
        {"negative float truncates toward zero", [] { Prefs::SetFloat("k", -2.9f); }, -2, -2.9f, "dflt"},
        {"huge float clamps", [] { Prefs::SetFloat("k", 1e20f); }, std::numeric_limits<int>::max(), 1e20f,
         "dflt"},
        {"NaN float reads as default int", [] { Prefs::SetFloat("k", NAN); }, -1, NAN, "dflt"},
        {"numeric string is not a number", [] { Prefs::SetString("k", "12"); }, -1, -1.5f, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::DeleteAll();
        c.store();
        EXPECT_EQ(Prefs::GetInt("k", -1), c.asInt);
        const float f = Prefs::GetFloat("k", -1.5f);
        if (std::isnan(c.asFloat)) {
            EXPECT_TRUE(std::isnan(f));
        } else {
            EXPECT_EQ(f, c.asFloat);
        }
        EXPECT_EQ(Prefs::GetString("k", "dflt"), c.asString);
        EXPECT_TRUE(Prefs::HasKey("k"));
    }
}

TEST_F(PrefsFile, OverwriteReplacesValueAndType) {
    Prefs::SetInt("music", 0);
    Prefs::SetInt("music", 2020);
    EXPECT_EQ(Prefs::GetInt("music"), 2020);
    Prefs::SetString("music", "off");
    EXPECT_EQ(Prefs::GetInt("music", 5), 5);
    EXPECT_EQ(Prefs::GetString("music"), "off");
    ASSERT_EQ(Prefs::List().size(), 1u);
    EXPECT_EQ(Prefs::List()[0].type, "string");
}

TEST_F(PrefsFile, DeleteKeyAndDeleteAll) {
    Prefs::SetInt("a", 1);
    Prefs::SetFloat("b", 2);
    Prefs::SetString("c", "3");
    Prefs::DeleteKey("b");
    Prefs::DeleteKey("never-there");
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_EQ(Prefs::GetFloat("b"), 0.0f);
    Prefs::DeleteAll();
    Reopen();
    EXPECT_TRUE(Prefs::List().empty());
    EXPECT_FALSE(Prefs::HasKey("a"));
}

TEST_F(PrefsFile, ListIsSortedByKeyWithTypesAndTexts) {
    Prefs::SetString("sfx", "a\tb");
    Prefs::SetInt("currentLevel", -12);
    Prefs::SetFloat("TimeShowAdDefault", 0.1f);
    Prefs::SetInt("CurrentTubeID", 3);
    const auto list = Prefs::List();
    ASSERT_EQ(list.size(), 4u);
    // Byte order: capitals before lower case.
    EXPECT_EQ(list[0].key, "CurrentTubeID");
    EXPECT_EQ(list[1].key, "TimeShowAdDefault");
    EXPECT_EQ(list[2].key, "currentLevel");
    EXPECT_EQ(list[3].key, "sfx");
    EXPECT_EQ(list[0].type, "int");
    EXPECT_EQ(list[1].type, "float");
    EXPECT_EQ(list[1].value, "0.1");  // the shortest text that reads back as the same float
    EXPECT_EQ(list[2].value, "-12");
    EXPECT_EQ(list[3].type, "string");
    EXPECT_EQ(list[3].value, "a\tb");
}

TEST_F(PrefsFile, KeysAreDataNeverSql) {
    const std::string hostile = "x'); DROP TABLE prefs; --";
    Prefs::SetInt(hostile, 9);
    Prefs::SetString("%", "percent");
    EXPECT_EQ(Prefs::GetInt(hostile), 9);
    EXPECT_FALSE(Prefs::HasKey("x"));
    EXPECT_FALSE(Prefs::HasKey("_"));  // no pattern matching either
    Reopen();
    EXPECT_EQ(Prefs::GetInt(hostile), 9);
    EXPECT_EQ(Prefs::List().size(), 2u);
}

// A child process writes, tells us the writes returned, and is killed before it can close anything.
TEST_F(PrefsFile, CommittedWritesSurviveKill) {
    Prefs::Close();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        if (!Prefs::Open(path_)) _exit(3);
        for (int i = 0; i < 50; ++i) Prefs::SetInt("level" + std::to_string(i), i * 10);
        Prefs::SetFloat("TimeShowAdDefault", 30.0f);
        Prefs::SetString("lastWaterDropAds", "812");
        const char done = '1';
        if (write(fds[1], &done, 1) != 1) _exit(4);
        for (;;) pause();
    }
    close(fds[1]);
    pollfd wait{fds[0], POLLIN, 0};
    const bool signalled = poll(&wait, 1, 30000) == 1;
    char got = 0;
    const bool read1 = signalled && read(fds[0], &got, 1) == 1;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(read1) << "the child never reported its writes";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The writes sit in the journal, not yet copied into the main file: reopening must replay them.
    EXPECT_GT(fs::file_size(path_ + "-wal"), 0u);

    ASSERT_TRUE(Prefs::Open(path_));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Prefs::GetInt("level" + std::to_string(i), -1), i * 10);
    EXPECT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 30.0f);
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds"), "812");
}

TEST_F(PrefsFile, DamagedFileIsMovedAsideAndPlayGoesOnWithDefaults) {
    // Builds a store with enough rows to span several pages, then lets `damage` spoil the file.
    auto makeStore = [&] {
        Prefs::Open(path_);
        Prefs::DeleteAll();
        for (int i = 0; i < 300; ++i) Prefs::SetString("key" + std::to_string(i), std::string(100, 'v'));
        Prefs::SetInt("currentLevel", 77);
        Prefs::Close();  // copies the journal into the file and removes it
    };
    auto patch = [&](size_t offset, const std::string& bytes) {
        std::string file = ReadAll(path_);
        file.replace(offset, bytes.size(), bytes);
        WriteAll(path_, file);
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        bool staleJournal = false;
    };
    const Case cases[] = {
        {"garbage bytes",
         [&] {
             std::string junk;
             for (int i = 0; i < 8192; ++i) junk += static_cast<char>((i * 131 + 7) & 0xff);
             WriteAll(path_, junk);
             WriteAll(path_ + "-wal", "stale journal of the damaged file");
         },
         true},
        {"short text file", [&] { WriteAll(path_, "hello"); }},
        {"corrupt page",
         [&] {
             makeStore();
             patch(4096 + 8, std::string(3000, '\xff'));
         }},
        {"another program's database",
         [&] {
             makeStore();
             patch(68, std::string("\x12\x34\x56\x78", 4));  // application id
         }},
        {"unknown schema version",
         [&] {
             makeStore();
             patch(60, std::string("\x00\x00\x00\x63", 4));  // user_version 99
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::Close();
        for (const auto& d : DamagedCopies()) fs::remove(d);
        fs::remove(path_ + "-wal");
        c.damage();
        const std::string damagedBytes = ReadAll(path_);

        Log::StartCapture();
        EXPECT_TRUE(Prefs::Open(path_));
        Log::StopCapture();

        const auto copies = DamagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadAll(copies[0]), damagedBytes);
        EXPECT_TRUE(Log::Contains(path_ + " is damaged"));
        EXPECT_TRUE(Log::Contains("moved it to " + copies[0].string()));
        EXPECT_TRUE(Log::Contains("To recover"));
        // The journal belonged to the damaged file and went with it.
        if (c.staleJournal) {
            EXPECT_EQ(ReadAll(copies[0].string() + "-wal"), "stale journal of the damaged file");
        }

        EXPECT_TRUE(Prefs::IsOpen());
        EXPECT_EQ(Prefs::GetInt("currentLevel"), 0);
        EXPECT_TRUE(Prefs::List().empty());
        Prefs::SetInt("currentLevel", 5);
        Reopen();
        EXPECT_EQ(Prefs::GetInt("currentLevel"), 5);
    }
}

TEST_F(PrefsFile, EmptyFileIsAFreshStoreNotDamage) {
    Prefs::Close();
    WriteAll(path_, "");
    Log::StartCapture();
    EXPECT_TRUE(Prefs::Open(path_));
    EXPECT_FALSE(Log::Contains("damaged"));
    EXPECT_TRUE(DamagedCopies().empty());
    Prefs::SetInt("a", 1);
    EXPECT_EQ(Prefs::GetInt("a"), 1);
}

TEST_F(PrefsFile, UnusablePathFallsBackToMemoryWithAnError) {
    Prefs::Close();
    WriteAll(dir_ / "plainfile", "x");
    const std::string impossible = (dir_ / "plainfile" / "sub" / Prefs::kFileName).string();
    Log::StartCapture();
    EXPECT_FALSE(Prefs::Open(impossible));
    EXPECT_TRUE(Log::Contains("Could not open the preferences file " + impossible));
    EXPECT_FALSE(Prefs::IsOpen());
    Prefs::SetInt("still", 1);
    EXPECT_EQ(Prefs::GetInt("still"), 1);
}

TEST(PrefsMemory, WithoutOpenTheStoreLivesInMemoryUntilClose) {
    Prefs::Close();
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::Path(), "");
    Prefs::SetInt("waterDrop", 120);
    Prefs::SetString("s", "t");
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 120);
    EXPECT_EQ(Prefs::List().size(), 2u);
    Prefs::Close();
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 0);
    EXPECT_TRUE(Prefs::List().empty());
}

}  // namespace
