// The store's connection: WAL journal with synchronous=NORMAL (a committed write is in the journal before
// the call returns, so a crash or kill keeps it), a quick check of the file when it opens, the table
// made in one transaction that tolerates another copy of the game making it at the same moment.
#include "engine/PrefsStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

#include "engine/Log.h"
#include "engine/Platform.h"

namespace {

using Outcome = PrefsStore::Outcome;
using OpenResult = PrefsStore::OpenResult;
using Access = PrefsStore::Access;

constexpr int kSchemaVersion = 1;
constexpr int kApplicationId = 0x44434E54;  // "DCNT", marks the file as the game's store

constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

const char* const kStatementSql[PrefsStore::kStatementCount] = {
    "SELECT type, value FROM prefs WHERE key = ?1",
    kUpsertSql,
    "SELECT 1 FROM prefs WHERE key = ?1",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, type, value FROM prefs ORDER BY key",
};

// `value` has no declared type so each row keeps the storage class it was written with. Another copy
// of the game may be creating the same new store at this moment: the write lock is taken first (the
// busy timeout waits for the other one's commit) and a table found made by then is taken as it is.
std::string CreateSchemaSql() {
    return std::string(
               "BEGIN IMMEDIATE;"
               "CREATE TABLE IF NOT EXISTS prefs("
               "  key TEXT PRIMARY KEY NOT NULL,"
               "  type TEXT NOT NULL CHECK(type IN ('int', 'float', 'string')),"
               "  value) WITHOUT ROWID;") +
           "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";" +
           "PRAGMA application_id = " + std::to_string(kApplicationId) + ";" + "COMMIT;";
}

// How long a connection waits for another one's write (another copy of the game, `prefs list`).
constexpr int kBusyTimeoutMs = 5000;

OpenResult Fail(sqlite3* db, int rc, const std::string& what) {
    std::string reason = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return {PrefsStore::IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, reason, rc};
}

// Checks that the open database is ours (or empty, then makes it ours; an empty file opened for reading
// is left as it is and `noTable` set).
OpenResult CheckSchema(sqlite3* db, bool inMemory, bool readOnly, bool& noTable) {
    int rc = SQLITE_OK;
    noTable = false;
    if (!inMemory) {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
        if (rc != SQLITE_OK) return Fail(db, rc, "integrity check");
        // A row that breaks the table's rules (a type the game does not know, a missing one) is one
        // broken value, read as its default and put right when written again; anything else the
        // check finds is damage to the file itself.
        std::string verdict, rowProblems;
        int findings = 0, rowFindings = 0;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            std::string line = text ? text : "";
            if (line == "ok") continue;
            std::replace(line.begin(), line.end(), '\n', ' ');
            const bool rowLevel =
                line.rfind("CHECK constraint failed", 0) == 0 || line.rfind("NULL value in", 0) == 0;
            // The first few findings say enough; a damaged page can give hundreds.
            std::string& into = rowLevel ? rowProblems : verdict;
            int& count = rowLevel ? rowFindings : findings;
            if (count++ < 3) into += (into.empty() ? "" : "; ") + line.substr(0, 200);
        }
        sqlite3_finalize(s);
        if (findings > 3) verdict += " (and " + std::to_string(findings - 3) + " more)";
        if (rowFindings > 3) rowProblems += " (and " + std::to_string(rowFindings - 3) + " more)";
        if (rc != SQLITE_DONE) return Fail(db, rc, "integrity check");
        if (!verdict.empty()) return {Outcome::Damaged, "integrity check: " + verdict};
        if (!rowProblems.empty())
            Log::Warning("Preferences: the check of the store found " + rowProblems +
                         "; the values concerned read as their defaults until the game writes them again.");
    }
    // The three marks read in one statement, so in one snapshot: another copy of the game may be making
    // the same new store right now, and half of its marks would read as a file that is not ours.
    std::optional<int64_t> tables, version, appId;
    {
        sqlite3_stmt* marks = nullptr;
        rc = sqlite3_prepare_v2(db,
                                "SELECT (SELECT count(*) FROM sqlite_schema), (SELECT user_version FROM "
                                "pragma_user_version), (SELECT application_id FROM pragma_application_id)",
                                -1, &marks, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(marks)) == SQLITE_ROW) {
            tables = sqlite3_column_int64(marks, 0);
            version = sqlite3_column_int64(marks, 1);
            appId = sqlite3_column_int64(marks, 2);
        }
        sqlite3_finalize(marks);
    }
    if (!tables) return Fail(db, rc, "reading the schema");

    if (*tables == 0 && *version == 0 && *appId == 0) {
        if (readOnly) {
            noTable = true;
            return {};
        }
        char* err = nullptr;
        rc = sqlite3_exec(db, CreateSchemaSql().c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string reason = std::string("creating the store: ") + (err ? err : sqlite3_errstr(rc));
            sqlite3_free(err);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return {PrefsStore::IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, reason, rc};
        }
        return {};
    }
    if (*appId == kApplicationId && *version > kSchemaVersion)
        return {Outcome::Newer, "it was written by a newer version of the game (store version " +
                                    std::to_string(*version) + "; this one knows " +
                                    std::to_string(kSchemaVersion) + ")"};
    if (*appId != kApplicationId || *version != kSchemaVersion)
        return {Outcome::Damaged,
                "not a preference store of this game (application id " + std::to_string(*appId) +
                    ", schema version " + std::to_string(*version) + ")",
                SQLITE_OK, true};
    // Our marks but another table: someone edited it by hand. Columns added beside ours are left
    // alone; only a table without the three we read is not ours.
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &s, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, "reading the table layout");
    std::string columns;
    std::set<std::string> names;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        names.insert(text ? text : "");
        columns += std::string(text ? text : "") + ",";
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return Fail(db, rc, "reading the table layout");
    if (!names.count("key") || !names.count("type") || !names.count("value"))
        return {Outcome::Damaged, "unexpected table layout (" + columns + ")", SQLITE_OK, true};
    if (names.size() > 3)
        Log::Info("Preferences: the store's table has columns of its own beside key, type and value (" +
                  columns + "); they are left as they are.");
    return {};
}

}  // namespace

bool PrefsStore::IsDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void PrefsStore::Close() {
    for (auto*& s : statements) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
    path.clear();
}

int PrefsStore::Finish(sqlite3_stmt* s, int rc) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc;
}

void PrefsStore::BindKey(sqlite3_stmt* s, const std::string& key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

std::optional<int64_t> PrefsStore::QueryInt(sqlite3* db, const char* sql, int* rcOut) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    std::optional<int64_t> result;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            result = sqlite3_column_int64(s, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(s);
    if (rcOut) *rcOut = rc;
    return result;
}

std::string PrefsStore::FileUri(const std::string& path, Access access) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            uri += buf;
        }
    }
    return uri + (access == Access::Immutable ? "?immutable=1" : "?mode=ro");
}

OpenResult PrefsStore::Open(const std::string& path, Access access) {
    const bool inMemory = path.empty();
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    if (inMemory || access == Access::ReadWrite)
        rc = sqlite3_open_v2(inMemory ? ":memory:" : path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    else
        rc = sqlite3_open_v2(PrefsStore::FileUri(path, access).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        OpenResult r = Fail(db, rc, "opening");
        sqlite3_close(db);
        return r;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite quietly opens a file it may not write for reading only.
    const bool readOnly = !inMemory && sqlite3_db_readonly(db, "main") == 1;
    OpenResult result;
    if (!inMemory && !readOnly && access == Access::ReadWrite) {
        // A newer version's store is not touched at all, not even switched to our journal.
        int peek = SQLITE_OK;
        const auto version = PrefsStore::QueryInt(db, "PRAGMA user_version", &peek);
        const auto appId = PrefsStore::QueryInt(db, "PRAGMA application_id", &peek);
        if (version && appId && *appId == kApplicationId && *version > kSchemaVersion) {
            bool unused = false;
            result = CheckSchema(db, true, true, unused);
        }
    }
    if (result.outcome == Outcome::Ok && !inMemory && !readOnly) {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &s, nullptr);
        // Changing the journal skips the busy handler while another copy of the game is setting up
        // the same new file: wait for it here, as the busy timeout would.
        for (int waited = 0; rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY; waited += 10) {
            if (rc != SQLITE_OK) {
                if (waited >= kBusyTimeoutMs) break;
                sqlite3_reset(s);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            rc = sqlite3_step(s);
            if ((rc & 0xff) != SQLITE_BUSY) break;
        }
        if (rc == SQLITE_ROW) {
            const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            // A library built without WAL (the browser's, which has no shared memory) is no surprise.
            if (!mode || std::string(mode) != "wal")
                Log::Write(sqlite3_compileoption_used("OMIT_WAL") ? LogLevel::Info : LogLevel::Warning,
                           "Preferences: the WAL journal is not available here; using " +
                               std::string(mode ? mode : "the default journal") + ".");
            rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_OK) result = Fail(db, rc, "switching to the WAL journal");
        if (result.outcome == Outcome::Ok) {
            rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) result = Fail(db, rc, "setting synchronous mode");
        }
    }
    bool noTable = false;
    if (result.outcome == Outcome::Ok) result = CheckSchema(db, inMemory, readOnly, noTable);
    // Read as it is, when it was opened only to be read.
    if (result.outcome == Outcome::Newer && access != Access::ReadWrite) result = {};
    for (int i = 0; result.outcome == Outcome::Ok && !noTable && i < kStatementCount; ++i) {
        rc = sqlite3_prepare_v3(db, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements[i], nullptr);
        if (rc != SQLITE_OK) result = Fail(db, rc, "preparing statements");
    }
    this->db = db;
    this->path = path;
    this->readOnly = readOnly;
    this->noTable = noTable;
    if (result.outcome != Outcome::Ok) Close();
    return result;
}

void PrefsStore::OpenMemory() {
    OpenResult r = Open("");
    if (r.outcome != Outcome::Ok) Log::Error("Preferences: could not start the in-memory store: " + r.reason);
}

bool PrefsStore::PendingJournal(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path + "-wal", ec);
    return !ec && size > 0;
}

std::string PrefsStore::Timestamp() {
    const Platform::DateTime t = Platform::LocalNow();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}
