// Repair copies: the store is copied with VACUUM INTO through a connection of its own, so only what
// is committed goes into the copy, never a batch under way.
#include "engine/PrefsRepairCopies.h"

#include <filesystem>
#include <map>
#include <set>

#include "engine/Log.h"
#include "engine/PrefsStore.h"

namespace {
// Keys found holding a value that does not fit how they are read, with what was found; the store is
// copied aside before the first write that would replace one of them.
std::map<std::string, std::string> g_suspects;
std::set<std::string> g_reportedSuspects;
}  // namespace

// A read met a value that does not fit: say so once, and remember to keep the original.
void PrefsRepairCopies::Suspect(const PrefsStore& store, const std::string& key, const char* expected,
                                const std::string& found) {
    if (!store.path.empty() && !store.readOnly) g_suspects.emplace(key, found);
    if (!g_reportedSuspects.insert(key).second) return;
    Log::Error("Preferences: \"" + key + "\" holds " + found + " where " + expected +
               " belongs; it reads as the default for now" +
               (store.path.empty() ? std::string(".")
                                   : ", and the store is copied aside before anything replaces it."));
}

// Copies the committed store beside itself through a connection of its own, so a batch under way on
// the main one is not part of the copy.
void PrefsRepairCopies::KeepOriginalOf(const PrefsStore& store, const std::string& key) {
    const auto it = g_suspects.find(key);
    if (it == g_suspects.end() || store.path.empty()) return;
    const std::string found = it->second;
    g_suspects.erase(it);
    std::error_code ec;
    std::string copy = store.path + ".before-repair-" + PrefsStore::Timestamp();
    for (int n = 1; std::filesystem::exists(copy, ec); ++n)
        copy = store.path + ".before-repair-" + PrefsStore::Timestamp() + "-" + std::to_string(n);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(store.path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* s = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s, 1, copy.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
    }
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (rc == SQLITE_DONE)
        Log::Error("Preferences: kept a copy of the store at " + copy + " before replacing \"" + key +
                   "\" (it held " + found + ").");
    else
        Log::Error("Preferences: could not copy the store before replacing \"" + key + "\" (" + message +
                   "); it held " + found + ".");
}

void PrefsRepairCopies::ForgetSuspects() {
    g_suspects.clear();
}

void PrefsRepairCopies::Forget() {
    g_suspects.clear();
    g_reportedSuspects.clear();
}
