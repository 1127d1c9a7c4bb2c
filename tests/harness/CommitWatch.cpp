// One watch at a time: the store's hook is a plain function, so the watched keys live here.
#include "harness/CommitWatch.h"

#include <sqlite3.h>
#include <unistd.h>

#include "engine/Prefs.h"

namespace {
// The constructor opens a fresh preference file and installs TakeSnapshot as the commit hook. Each
// commit then appends one map of the watched keys to g_commits, which commits() hands out by
// reference, so the next watch clears what a test still refers to.
std::string g_file;
std::vector<std::string> g_keys;
std::vector<CommitWatch::Snapshot> g_commits;

void TakeSnapshot() {
    sqlite3* db = nullptr;
    CommitWatch::Snapshot s;
    if (sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
        for (const std::string& key : g_keys) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // A missing row gives -1, and so does a statement that could not be prepared; a stored
            // -1 looks the same.
            s[key] = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    // Outside the check because SQLite usually hands back a handle even when opening fails.
    sqlite3_close(db);
    g_commits.push_back(std::move(s));
}
}  // namespace

CommitWatch::CommitWatch(std::vector<std::string> keys) {
    dir_ = std::filesystem::temp_directory_path() / ("decant_commits_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    g_file = (dir_ / Prefs::kFileName).string();
    g_keys = std::move(keys);
    g_commits.clear();
    Prefs::Open(g_file);
    Prefs::SetCommitHook(TakeSnapshot);
}

CommitWatch::~CommitWatch() {
    // Unhooked before the file goes, so no later commit takes a snapshot of it.
    Prefs::SetCommitHook(nullptr);
    Prefs::Close();
    std::filesystem::remove_all(dir_);
}

const std::vector<CommitWatch::Snapshot>& CommitWatch::commits() const {
    return g_commits;
}
