// The preference store's commit hook: called once for each change that reached the file (a write on
// its own, or a whole batch), with the change already readable from the file, and never for a batch
// that kept nothing or for the in-memory store. The browser build copies the store out from it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace {

std::string g_path;
// What the file held for "music" and "symbols" each time the hook ran.
std::vector<std::pair<int, int>> g_seen;

int OnFile(const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    const int value = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

void Record() {
    g_seen.emplace_back(OnFile("music"), OnFile("symbols"));
}

class PrefsCommitHook : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "decant-hook-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        g_path = (dir_ / Prefs::kFileName).string();
        ASSERT_TRUE(Prefs::Open(g_path));
        g_seen.clear();
        Prefs::SetCommitHook(Record);
    }
    void TearDown() override {
        Prefs::SetCommitHook(nullptr);
        Prefs::Close();
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// Two settings changed within the same moment are two commits, each told with its value on the file:
// nothing about the file's time or size decides whether the copy is taken.
TEST_F(PrefsCommitHook, EachWriteOnItsOwnIsToldWithTheFileAlreadyHoldingIt) {
    Prefs::SetInt("music", 0);
    Prefs::SetInt("symbols", 1);
    Prefs::DeleteKey("music");
    const std::vector<std::pair<int, int>> want{{0, -1}, {0, 1}, {-1, 1}};
    EXPECT_EQ(g_seen, want);
}

TEST_F(PrefsCommitHook, ABatchIsToldOnceWhenItsOutermostLevelCommits) {
    {
        Prefs::Batch outer;
        Prefs::SetInt("music", 0);
        {
            Prefs::Batch inner;
            Prefs::SetInt("symbols", 1);
        }
        EXPECT_TRUE(g_seen.empty()) << "nothing is on the file before the outermost batch ends";
    }
    const std::vector<std::pair<int, int>> want{{0, 1}};
    EXPECT_EQ(g_seen, want);
}

TEST_F(PrefsCommitHook, NothingIsToldForABatchThatKeptNothingOrForTheMemoryStore) {
    Prefs::Close();
    {
        sqlite3* db = nullptr;
        sqlite3_open(g_path.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'refused' "
                     "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(Prefs::Open(g_path));
    Log::StartCapture();  // the refusal is reported; not this test's business
    {
        Prefs::Batch batch;
        Prefs::SetInt("music", 0);
        Prefs::SetInt("refused", 1);
        EXPECT_FALSE(batch.ok());
    }
    Log::StopCapture();
    EXPECT_TRUE(g_seen.empty());
    Prefs::Close();  // the store now lives in memory
    Prefs::SetInt("music", 1);
    EXPECT_TRUE(g_seen.empty());
}

}  // namespace
