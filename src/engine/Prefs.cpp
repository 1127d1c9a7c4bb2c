// Preference store on SQLite: WAL journal with synchronous=NORMAL (a committed write is in the journal
// before the call returns, so a crash or kill keeps it), statements prepared once per connection.
// A file we cannot read as our store is moved aside, never overwritten, so a player's data can be rescued;
// one we can read but not write is played from, and the player is told once that nothing is kept.
#include "engine/Prefs.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "engine/Log.h"
#include "engine/Platform.h"

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kApplicationId = 0x44434E54;  // "DCNT", marks the file as the game's store

enum Statement { kGet, kSet, kHas, kDelete, kDeleteAll, kList, kStatementCount };

constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

const char* const kStatementSql[kStatementCount] = {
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

// What opening a file came to: usable, damaged (move it aside and start again), written by a newer
// version of the game (read it, change nothing), or unusable for another reason (permissions, a full
// disk, a lock held elsewhere), which is not the file's fault.
enum class Outcome { Ok, Damaged, Newer, Failed };

struct OpenResult {
    Outcome outcome = Outcome::Ok;
    std::string reason;
    int rc = SQLITE_OK;
    bool foreign = false;  // damaged in the sense of not ours: nothing in it is read back
};

// How a file is opened: for play (read and write), or only read, with or without its journal.
enum class Access { ReadWrite, ReadOnly, Immutable };

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* statements[kStatementCount] = {};
    std::string path;       // empty for the in-memory store
    bool readOnly = false;  // writes cannot be kept
    bool noTable = false;   // an empty file opened for reading: nothing stored yet
};

// Recursive: a batch holds it from its start to its end while the writes inside take it again.
std::recursive_mutex g_mutex;
Store g_store;

struct BatchState {
    int depth = 0;
    bool failed = false;
};
BatchState g_batch;
std::atomic<void (*)()> g_commitHook{nullptr};

// A change reached the file: tell whoever keeps a copy of it.
void Committed(const Store& store) {
    if (store.path.empty()) return;
    if (auto hook = g_commitHook.load()) hook();
}

// Why progress cannot be saved, once something failed to save (told once per Open).
std::string g_saveProblem;
// Keys found holding a value that does not fit how they are read, with what was found; the store is
// copied aside before the first write that would replace one of them.
std::map<std::string, std::string> g_suspects;
std::set<std::string> g_reportedSuspects;

bool IsDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void CloseStore(Store& store) {
    for (auto*& s : store.statements) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (store.db) sqlite3_close(store.db);
    store.db = nullptr;
    store.path.clear();
}

// Steps a bound statement to its end, then resets it for the next use. Returns the last code.
int Finish(sqlite3_stmt* s, int rc) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc;
}

void BindKey(sqlite3_stmt* s, const std::string& key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Runs a one-row query and returns its first column as an integer.
std::optional<int64_t> QueryInt(sqlite3* db, const char* sql, int* rcOut) {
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

OpenResult Fail(sqlite3* db, int rc, const std::string& what) {
    std::string reason = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return {IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, reason, rc};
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
    auto tables = QueryInt(db, "SELECT count(*) FROM sqlite_schema", &rc);
    if (!tables) return Fail(db, rc, "reading the schema");
    auto version = QueryInt(db, "PRAGMA user_version", &rc);
    if (!version) return Fail(db, rc, "reading the schema version");
    auto appId = QueryInt(db, "PRAGMA application_id", &rc);
    if (!appId) return Fail(db, rc, "reading the application id");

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
            return {IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, reason, rc};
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

// A file name as an SQLite URI, so read-only opening can say "mode=ro" or "immutable=1".
std::string FileUri(const std::string& path, Access access) {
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

OpenResult OpenStore(Store& store, const std::string& path, Access access = Access::ReadWrite) {
    const bool inMemory = path.empty();
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    if (inMemory || access == Access::ReadWrite)
        rc = sqlite3_open_v2(inMemory ? ":memory:" : path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    else
        rc = sqlite3_open_v2(FileUri(path, access).c_str(), &db,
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
        const auto version = QueryInt(db, "PRAGMA user_version", &peek);
        const auto appId = QueryInt(db, "PRAGMA application_id", &peek);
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
        rc = sqlite3_prepare_v3(db, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &store.statements[i],
                                nullptr);
        if (rc != SQLITE_OK) result = Fail(db, rc, "preparing statements");
    }
    store.db = db;
    store.path = path;
    store.readOnly = readOnly;
    store.noTable = noTable;
    if (result.outcome != Outcome::Ok) CloseStore(store);
    return result;
}

// Whether a journal beside the file holds writes not yet folded into it (an empty one holds none).
bool PendingJournal(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path + "-wal", ec);
    return !ec && size > 0;
}

std::string ParentFolder(const std::string& path) {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? std::string(".") : dir;
}

// The plain reason a store cannot be written, for the player: the file system says it best.
std::string WhyUnwritable(const std::string& path, int rc, const std::string& message) {
    if ((rc & 0xff) == SQLITE_FULL) return "disk full";
    const std::string dir = ParentFolder(path);
    struct statvfs fs {};
    if (statvfs(dir.c_str(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY) return "the data folder " + dir + " is on a read-only file system";
        if (fs.f_bavail == 0) return "disk full";
    }
    if (access(dir.c_str(), W_OK) != 0)
        return "the data folder " + dir + " is not writable (" + std::strerror(errno) + ")";
    if (access(path.c_str(), W_OK) != 0 && errno != ENOENT)
        return "the preferences file " + path + " is read-only (" + std::strerror(errno) + ")";
    return message.empty() ? std::string(sqlite3_errstr(rc)) : message;
}

// Told once per Open: the first failure names the reason; later ones would only repeat it.
void ReportUnsaved(const std::string& reason) {
    if (!g_saveProblem.empty()) return;
    g_saveProblem = reason;
    Log::Error("Progress cannot be saved: " + reason +
               ". Play goes on with the progress stored so far; what is won from now on is not kept "
               "until this is fixed.");
}

void WriteFailed(const Store& store, int rc, const std::string& message, const char* what,
                 const std::string& key) {
    if (!store.path.empty()) {
        ReportUnsaved(WhyUnwritable(store.path, rc, message));
        return;
    }
    std::string line = "Preferences: could not ";
    line.append(what).append(" \"").append(key).append("\": ").append(message);
    Log::Warning(line);
}

std::string Timestamp() {
    const Platform::DateTime t = Platform::LocalNow();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

// Keeps a second name for a journal left by a crash before SQLite sees it: closing a connection to
// a damaged file may fold the journal in or delete it, and it is part of what a rescue needs.
std::string KeepJournal(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string keep = path + "-wal.keep";
    fs::remove(keep, ec);
    if (!fs::exists(path + "-wal", ec)) return {};
    fs::create_hard_link(path + "-wal", keep, ec);
    if (ec) fs::copy_file(path + "-wal", keep, ec);
    return ec ? std::string() : keep;
}

// Moves the damaged file and its journal to a new name beside it, where sqlite3 finds them together.
// Returns the new name, or nothing when the move failed.
std::optional<std::string> MoveAside(const std::string& path, const std::string& keptJournal) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string aside = path + ".damaged-" + Timestamp();
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = path + ".damaged-" + Timestamp() + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) return std::nullopt;
    if (!keptJournal.empty())
        fs::rename(keptJournal, aside + "-wal", ec);
    else if (fs::exists(path + "-wal", ec))
        fs::rename(path + "-wal", aside + "-wal", ec);
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    return aside;
}

void OpenMemory(Store& store) {
    OpenResult r = OpenStore(store, "");
    if (r.outcome != Outcome::Ok) Log::Error("Preferences: could not start the in-memory store: " + r.reason);
}

// A store written by a newer version of the game: played from as it is, never written, moved or
// repaired, and the player told once that progress is not kept. When even reading it fails (the newer
// version changed the table), play goes on in memory and the file still stays as it was.
bool OpenNewer(Store& store, const std::string& path, const std::string& why) {
    const OpenResult r = OpenStore(store, path, PendingJournal(path) ? Access::ReadOnly : Access::Immutable);
    if (r.outcome == Outcome::Ok) {
        store.readOnly = true;
        ReportUnsaved("the preferences file " + path + " is kept as it is: " + why);
        return true;
    }
    Log::Error("Preferences file " + path + " cannot be read by this version of the game: " + why + " (" +
               r.reason + "). It is kept as it is; settings will not be kept this session.");
    g_saveProblem = "the preferences file was written by a newer version of the game";
    OpenMemory(store);
    return false;
}

// What could be read back from a damaged file into the fresh store.
struct Rescue {
    int kept = 0;
    std::string Said() const {
        if (kept == 0) return "started with default settings (nothing in it could be read)";
        return "kept the " + std::to_string(kept) +
               " values that could still be read from it; any others start from their defaults";
    }
};

// Reads every row the damaged file still gives (from its start until a damaged page, then from its end
// back to that page) and writes them into the fresh store in one transaction. Values of a type the
// game does not know are left behind, in the moved file.
Rescue RescueFrom(Store& fresh, const std::string& aside) {
    Rescue rescue;
    sqlite3* db = nullptr;
    const Access access = PendingJournal(aside) ? Access::ReadOnly : Access::Immutable;
    if (sqlite3_open_v2(FileUri(aside, access).c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rescue;
    }
    struct Row {
        std::string key, type;
        int cell;
        int64_t i;
        double d;
        std::string text;
    };
    std::map<std::string, Row> rows;
    auto scan = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return;
        while (sqlite3_step(s) == SQLITE_ROW) {
            Row row;
            const auto* key = static_cast<const char*>(sqlite3_column_blob(s, 0));
            row.key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            row.type = type ? type : "";
            row.cell = sqlite3_column_type(s, 2);
            row.i = sqlite3_column_int64(s, 2);
            row.d = sqlite3_column_double(s, 2);
            const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 2));
            row.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
            const bool known =
                (row.type == "int" && row.cell == SQLITE_INTEGER) ||
                (row.type == "float" && (row.cell == SQLITE_FLOAT || row.cell == SQLITE_NULL)) ||
                (row.type == "string" && row.cell == SQLITE_TEXT);
            if (known && !rows.count(row.key)) rows.emplace(row.key, std::move(row));
        }
        sqlite3_finalize(s);
    };
    scan("SELECT key, type, value FROM prefs ORDER BY key");
    scan("SELECT key, type, value FROM prefs ORDER BY key DESC");
    sqlite3_close(db);
    // The shared index SQLite made to read the journal is rebuilt from it whenever needed.
    std::error_code ec;
    if (access == Access::ReadOnly) std::filesystem::remove(aside + "-shm", ec);
    if (rows.empty() || !fresh.db) return rescue;

    sqlite3_stmt* set = fresh.statements[kSet];
    if (!set || sqlite3_exec(fresh.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return rescue;
    for (const auto& [key, row] : rows) {
        BindKey(set, key);
        sqlite3_bind_text(set, 2, row.type.c_str(), -1, SQLITE_TRANSIENT);
        if (row.cell == SQLITE_INTEGER)
            sqlite3_bind_int64(set, 3, row.i);
        else if (row.cell == SQLITE_FLOAT)
            sqlite3_bind_double(set, 3, row.d);
        else if (row.cell == SQLITE_NULL)
            sqlite3_bind_null(set, 3);
        else
            sqlite3_bind_text(set, 3, row.text.data(), static_cast<int>(row.text.size()), SQLITE_TRANSIENT);
        if (Finish(set, sqlite3_step(set)) == SQLITE_DONE) ++rescue.kept;
    }
    if (sqlite3_exec(fresh.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(fresh.db, "ROLLBACK", nullptr, nullptr, nullptr);
        rescue.kept = 0;
    }
    return rescue;
}

// Opens `path`, moving a damaged file aside once; a file that can be read but not written is read.
// Falls back to memory when nothing works.
bool OpenWithRecovery(Store& store, const std::string& path) {
    const std::string keptJournal = KeepJournal(path);
    OpenResult r = OpenStore(store, path);
    if (r.outcome == Outcome::Newer) {
        std::error_code ec;
        if (!keptJournal.empty()) std::filesystem::remove(keptJournal, ec);
        return OpenNewer(store, path, r.reason);
    }
    std::error_code fsError;
    if (r.outcome == Outcome::Failed && std::filesystem::exists(path, fsError)) {
        // Not the file's fault (a read-only folder, a full disk): play from what it holds. Without a
        // journal beside it nothing is pending, so the file alone is the store.
        OpenResult readOnly =
            OpenStore(store, path, PendingJournal(path) ? Access::ReadOnly : Access::Immutable);
        if (readOnly.outcome == Outcome::Ok) {
            store.readOnly = true;
            ReportUnsaved(WhyUnwritable(path, r.rc, r.reason));
            return true;
        }
        if (readOnly.outcome == Outcome::Damaged) r = readOnly;
    }
    if (r.outcome != Outcome::Damaged && !keptJournal.empty()) {
        std::error_code ec;
        std::filesystem::remove(keptJournal, ec);
    }
    if (r.outcome == Outcome::Damaged) {
        const std::string damage = r.reason;
        const bool ours = !r.foreign;
        if (auto aside = MoveAside(path, keptJournal)) {
            r = OpenStore(store, path);
            const Rescue rescue = r.outcome == Outcome::Ok && ours ? RescueFrom(store, *aside) : Rescue{};
            Log::Error("Preferences file " + path + " is damaged (" + damage + "); moved it to " + *aside +
                       " and " + rescue.Said() + ". To recover the rest, stop the game and try `sqlite3 " +
                       *aside + " .recover`, or move the file back to " + path + " once repaired.");
        } else {
            Log::Error("Preferences file " + path + " is damaged (" + r.reason +
                       ") and could not be moved aside; settings will not be kept this session. Move or "
                       "delete the file to start afresh.");
            std::error_code ec;
            if (!keptJournal.empty()) std::filesystem::remove(keptJournal, ec);
            OpenMemory(store);
            return false;
        }
    }
    if (r.outcome != Outcome::Ok) {
        Log::Error("Could not open the preferences file " + path + " (" + r.reason +
                   "); settings will not be kept this session. Check that the data folder is writable.");
        if (g_saveProblem.empty()) g_saveProblem = WhyUnwritable(path, r.rc, r.reason);
        OpenMemory(store);
        return false;
    }
    if (store.readOnly) ReportUnsaved(WhyUnwritable(path, SQLITE_READONLY, ""));
    return true;
}

// Lazily starts the in-memory store when Open was never called. Caller holds g_mutex.
Store& Current() {
    if (!g_store.db) OpenMemory(g_store);
    return g_store;
}

// A statement reported damage during play: move the file aside and carry on with a fresh one. A batch
// under way loses its transaction with the file, so the rest of it is not written either.
void RecoverFromDamage() {
    const std::string path = g_store.path;
    if (g_batch.depth > 0) g_batch.failed = true;
    CloseStore(g_store);
    if (path.empty() || !OpenWithRecovery(g_store, path)) {
        if (!g_store.db) OpenMemory(g_store);
    }
}

// What a stored cell holds, for a log line.
std::string Found(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            return "the integer " + std::to_string(sqlite3_column_int64(s, column));
        case SQLITE_FLOAT:
            return "the number " + std::to_string(sqlite3_column_double(s, column));
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            std::string t(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, column)));
            if (t.size() > 80) t = t.substr(0, 80) + "...";
            return "the text \"" + t + "\"";
        }
        default: {
            const int n = sqlite3_column_bytes(s, column);
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, column));
            std::string hex;
            for (int i = 0; i < n && i < 32; ++i) {
                char b[3];
                std::snprintf(b, sizeof b, "%02x", bytes[i]);
                hex += b;
            }
            return "a blob of " + std::to_string(n) + " bytes (" + hex + (n > 32 ? "..." : "") + ")";
        }
    }
}

// A read met a value that does not fit: say so once, and remember to keep the original.
void Suspect(const std::string& key, const char* expected, const std::string& found) {
    if (!g_store.path.empty() && !g_store.readOnly) g_suspects.emplace(key, found);
    if (!g_reportedSuspects.insert(key).second) return;
    Log::Error("Preferences: \"" + key + "\" holds " + found + " where " + expected +
               " belongs; it reads as the default for now" +
               (g_store.path.empty() ? std::string(".")
                                     : ", and the store is copied aside before anything replaces it."));
}

// Copies the committed store beside itself through a connection of its own, so a batch under way on
// the main one is not part of the copy.
void KeepOriginalOf(const Store& store, const std::string& key) {
    const auto it = g_suspects.find(key);
    if (it == g_suspects.end() || store.path.empty()) return;
    const std::string found = it->second;
    g_suspects.erase(it);
    std::error_code ec;
    std::string copy = store.path + ".before-repair-" + Timestamp();
    for (int n = 1; std::filesystem::exists(copy, ec); ++n)
        copy = store.path + ".before-repair-" + Timestamp() + "-" + std::to_string(n);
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

// One write: committed at once, or with the batch it belongs to. A write that meets damage moves the
// file aside and is tried once more (outside a batch; inside one the batch is lost with the file).
template <class Fn>
void Write(Statement which, const std::string& key, const char* what, Fn bind) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // A batch that lost a write keeps none: the rest of it must not land on its own.
    if (g_batch.depth > 0 && g_batch.failed) return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Store& store = Current();
        sqlite3_stmt* s = store.statements[which];
        if (!s) {
            if (g_batch.depth > 0) g_batch.failed = true;
            WriteFailed(store, SQLITE_READONLY, "", what, key);
            return;
        }
        if (which != kDeleteAll) KeepOriginalOf(store, key);
        if (which != kDeleteAll) BindKey(s, key);
        bind(s);
        const int rc = Finish(s, sqlite3_step(s));
        if (rc == SQLITE_DONE) {
            if (which == kDeleteAll) g_suspects.clear();
            if (g_batch.depth == 0) Committed(store);
            return;
        }
        const std::string message = sqlite3_errmsg(store.db);
        if (IsDamageCode(rc) && !store.path.empty()) {
            const bool inBatch = g_batch.depth > 0;
            RecoverFromDamage();
            if (inBatch) return;
            continue;
        }
        if (g_batch.depth > 0) g_batch.failed = true;
        WriteFailed(store, rc, message, what, key);
        return;
    }
}

// Reads a key's stored type and hands the row to `read`; false when the key is absent.
template <class Fn>
bool Read(const std::string& key, Fn read) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Store& store = Current();
    sqlite3_stmt* s = store.statements[kGet];
    if (!s) return false;
    BindKey(s, key);
    int rc = sqlite3_step(s);
    bool found = false;
    if (rc == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        found = read(std::string(type ? type : ""), s);
        rc = SQLITE_DONE;
    }
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(store.db);
    Finish(s, rc);
    if (rc != SQLITE_DONE) {
        if (IsDamageCode(rc) && !store.path.empty())
            RecoverFromDamage();
        else
            Log::Warning("Preferences: could not read \"" + key + "\": " + message);
    }
    return found;
}

double StoredDouble(sqlite3_stmt* s) {
    // SQLite keeps a NaN as NULL; it was written as a float, so it reads back as one.
    if (sqlite3_column_type(s, 1) == SQLITE_NULL) return std::numeric_limits<double>::quiet_NaN();
    return sqlite3_column_double(s, 1);
}

std::string FloatText(double value) {
    char buf[64];
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
#else
    // The browser toolchain's library has no float to_chars; nine digits still read back exactly.
    const int n = std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(static_cast<float>(value)));
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::to_string(value);
#endif
}

}  // namespace

// Forgets what the last store told us: a new Open starts its own reports.
void ForgetReports() {
    g_saveProblem.clear();
    g_suspects.clear();
    g_reportedSuspects.clear();
}

bool Prefs::Open(const std::string& dbPath) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    CloseStore(g_store);
    ForgetReports();
    if (dbPath.empty() || dbPath == ":memory:") {
        OpenMemory(g_store);
        return false;
    }
    std::error_code ec;
    const auto parent = std::filesystem::path(dbPath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return OpenWithRecovery(g_store, dbPath);
}

bool Prefs::OpenInDataFolder() {
    return Open(Platform::DataPath() + "/" + kFileName);
}

bool Prefs::OpenReadOnly(const std::string& dbPath, std::string* error) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    CloseStore(g_store);
    ForgetReports();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        OpenMemory(g_store);
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dbPath, ec))
        return fail("there is no preference store at " + dbPath);
    // Without a journal nothing is pending and the file alone is read, touching nothing; with one (the
    // game is running, or was killed) SQLite reads it through the shared index beside it.
    const OpenResult r =
        OpenStore(g_store, dbPath, PendingJournal(dbPath) ? Access::ReadOnly : Access::Immutable);
    if (r.outcome == Outcome::Damaged)
        return fail(dbPath + " is damaged (" + r.reason +
                    "); the game moves it aside and starts afresh when it next starts, or try `sqlite3 " +
                    dbPath + " .recover`");
    if (r.outcome != Outcome::Ok) return fail("cannot read " + dbPath + " (" + r.reason + ")");
    g_store.readOnly = true;
    return true;
}

void Prefs::Close() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    CloseStore(g_store);
}

bool Prefs::IsOpen() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_store.db && !g_store.path.empty();
}

std::string Prefs::Path() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_store.db ? g_store.path : std::string();
}

std::string Prefs::SaveProblem() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_saveProblem;
}

// ---- batches -------------------------------------------------------------------------------

Prefs::Batch::Batch() {
    g_mutex.lock();
    if (g_batch.depth++ > 0) return;
    g_batch.failed = false;
    Store& store = Current();
    if (!store.db) {
        g_batch.failed = true;
        return;
    }
    // IMMEDIATE takes the write lock now, so a batch never finds the store taken half way.
    if (sqlite3_exec(store.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        g_batch.failed = true;
        WriteFailed(store, sqlite3_extended_errcode(store.db), sqlite3_errmsg(store.db), "start saving", "");
    }
}

Prefs::Batch::~Batch() {
    if (--g_batch.depth == 0) {
        Store& store = g_store;
        if (store.db && !sqlite3_get_autocommit(store.db)) {
            if (g_batch.failed) {
                sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
            } else if (sqlite3_exec(store.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                const int rc = sqlite3_extended_errcode(store.db);
                const std::string message = sqlite3_errmsg(store.db);
                if (!sqlite3_get_autocommit(store.db))
                    sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
                g_batch.failed = true;
                WriteFailed(store, rc, message, "save", "");
            } else {
                Committed(store);
            }
        }
    }
    g_mutex.unlock();
}

void Prefs::SetCommitHook(void (*hook)()) {
    g_commitHook.store(hook);
}

bool Prefs::Batch::ok() const {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return !g_batch.failed;
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    int result = defaultValue;
    Read(key, [&](const std::string& type, sqlite3_stmt* s) {
        const int cell = sqlite3_column_type(s, 1);
        if (type == "int" && cell == SQLITE_INTEGER) {
            const int64_t v = sqlite3_column_int64(s, 1);
            result = static_cast<int>(
                std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        } else if (type == "float" && (cell == SQLITE_FLOAT || cell == SQLITE_NULL)) {
            const double v = StoredDouble(s);
            if (!std::isnan(v))
                result = static_cast<int>(std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()),
                                                     double(std::numeric_limits<int>::max())));
        } else {
            Suspect(key, "an integer", Found(s, 1) + " (stored as " + type + ")");
        }
        return true;
    });
    return result;
}

void Prefs::SetInt(const std::string& key, int value) {
    Write(kSet, key, "save", [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 3, value);
    });
}

float Prefs::GetFloat(const std::string& key, float defaultValue) {
    float result = defaultValue;
    Read(key, [&](const std::string& type, sqlite3_stmt* s) {
        const int cell = sqlite3_column_type(s, 1);
        if (type == "float" && (cell == SQLITE_FLOAT || cell == SQLITE_NULL))
            result = static_cast<float>(StoredDouble(s));
        else if (type == "int" && cell == SQLITE_INTEGER)
            result = static_cast<float>(sqlite3_column_int64(s, 1));
        else
            Suspect(key, "a number", Found(s, 1) + " (stored as " + type + ")");
        return true;
    });
    return result;
}

void Prefs::SetFloat(const std::string& key, float value) {
    Write(kSet, key, "save", [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 2, "float", -1, SQLITE_STATIC);
        sqlite3_bind_double(s, 3, value);
    });
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::string result = defaultValue;
    Read(key, [&](const std::string& type, sqlite3_stmt* s) {
        if (type == "string" && sqlite3_column_type(s, 1) == SQLITE_TEXT) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 1));
            result.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
        } else {
            Suspect(key, "a string", Found(s, 1) + " (stored as " + type + ")");
        }
        return true;
    });
    return result;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    Write(kSet, key, "save", [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 2, "string", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool Prefs::HasKey(const std::string& key) {
    return Read(key, [](const std::string&, sqlite3_stmt*) { return true; });
}

void Prefs::DeleteKey(const std::string& key) {
    Write(kDelete, key, "delete", [](sqlite3_stmt*) {});
}

void Prefs::DeleteAll() {
    Write(kDeleteAll, "", "delete all preferences", [](sqlite3_stmt*) {});
}

std::vector<PrefEntry> Prefs::List() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Store& store = Current();
    std::vector<PrefEntry> entries;
    sqlite3_stmt* s = store.statements[kList];
    if (!s) return entries;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        PrefEntry e;
        const auto* key = static_cast<const char*>(sqlite3_column_blob(s, 0));
        e.key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        e.type = type ? type : "";
        const int cell = sqlite3_column_type(s, 2);
        if (e.type == "int" && cell == SQLITE_INTEGER) {
            e.value = std::to_string(sqlite3_column_int64(s, 2));
        } else if (e.type == "float" && (cell == SQLITE_FLOAT || cell == SQLITE_NULL)) {
            e.value = cell == SQLITE_NULL ? "nan" : FloatText(sqlite3_column_double(s, 2));
        } else if (e.type == "string" && cell == SQLITE_TEXT) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 2));
            e.value.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        } else {
            // Shown as found, so a hand-edited or damaged value can be seen and put right.
            e.value = "(" + Found(s, 2) + ")";
        }
        entries.push_back(std::move(e));
    }
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(store.db);
    Finish(s, rc);
    if (rc != SQLITE_DONE) {
        if (IsDamageCode(rc) && !store.path.empty())
            RecoverFromDamage();
        else
            Log::Warning("Preferences: could not list the store: " + message);
    }
    return entries;
}
