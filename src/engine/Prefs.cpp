// Preference store on SQLite: WAL journal with synchronous=NORMAL (a committed write is in the journal
// before the call returns, so a crash or kill keeps it), statements prepared once per connection.
// A file we cannot read as our store is moved aside, never overwritten, so a player's data can be rescued.
#include "engine/Prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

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

// `value` has no declared type so each row keeps the storage class it was written with.
std::string CreateSchemaSql() {
    return std::string(
               "BEGIN IMMEDIATE;"
               "CREATE TABLE prefs("
               "  key TEXT PRIMARY KEY NOT NULL,"
               "  type TEXT NOT NULL CHECK(type IN ('int', 'float', 'string')),"
               "  value) WITHOUT ROWID;") +
           "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";" +
           "PRAGMA application_id = " + std::to_string(kApplicationId) + ";" + "COMMIT;";
}

// What opening a file came to: usable, damaged (move it aside and start again) or unusable for
// another reason (permissions, a full disk, a lock held elsewhere), which is not the file's fault.
enum class Outcome { Ok, Damaged, Failed };

struct OpenResult {
    Outcome outcome = Outcome::Ok;
    std::string reason;
};

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* statements[kStatementCount] = {};
    std::string path;  // empty for the in-memory store
};

std::mutex g_mutex;
Store g_store;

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
    return {IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, reason};
}

// Checks that the open database is ours (or empty, then makes it ours).
OpenResult CheckSchema(sqlite3* db, bool inMemory) {
    int rc = SQLITE_OK;
    if (!inMemory) {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
        if (rc != SQLITE_OK) return Fail(db, rc, "integrity check");
        std::string verdict;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (text && std::string(text) != "ok")
                verdict += (verdict.empty() ? "" : "; ") + std::string(text);
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return Fail(db, rc, "integrity check");
        if (!verdict.empty()) return {Outcome::Damaged, "integrity check: " + verdict};
    }
    auto tables = QueryInt(db, "SELECT count(*) FROM sqlite_schema", &rc);
    if (!tables) return Fail(db, rc, "reading the schema");
    auto version = QueryInt(db, "PRAGMA user_version", &rc);
    if (!version) return Fail(db, rc, "reading the schema version");
    auto appId = QueryInt(db, "PRAGMA application_id", &rc);
    if (!appId) return Fail(db, rc, "reading the application id");

    if (*tables == 0 && *version == 0 && *appId == 0) {
        char* err = nullptr;
        rc = sqlite3_exec(db, CreateSchemaSql().c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string reason = std::string("creating the store: ") + (err ? err : sqlite3_errstr(rc));
            sqlite3_free(err);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return {IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, reason};
        }
        return {};
    }
    if (*appId != kApplicationId || *version != kSchemaVersion)
        return {Outcome::Damaged, "not a preference store of this game (application id " +
                                      std::to_string(*appId) + ", schema version " +
                                      std::to_string(*version) + ")"};
    // Our marks but the wrong table: someone edited it by hand.
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &s, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, "reading the table layout");
    std::string columns;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        columns += std::string(text ? text : "") + ",";
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return Fail(db, rc, "reading the table layout");
    if (columns != "key,type,value,") return {Outcome::Damaged, "unexpected table layout (" + columns + ")"};
    return {};
}

OpenResult OpenStore(Store& store, const std::string& path) {
    const bool inMemory = path.empty();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(inMemory ? ":memory:" : path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        OpenResult r = Fail(db, rc, "opening");
        sqlite3_close(db);
        return r;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    OpenResult result;
    if (!inMemory) {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (!mode || std::string(mode) != "wal")
                Log::Warning("Preferences: the WAL journal is not available here; using " +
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
    if (result.outcome == Outcome::Ok) result = CheckSchema(db, inMemory);
    for (int i = 0; result.outcome == Outcome::Ok && i < kStatementCount; ++i) {
        rc = sqlite3_prepare_v3(db, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &store.statements[i],
                                nullptr);
        if (rc != SQLITE_OK) result = Fail(db, rc, "preparing statements");
    }
    store.db = db;
    store.path = path;
    if (result.outcome != Outcome::Ok) CloseStore(store);
    return result;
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

// Opens `path`, moving a damaged file aside once. Falls back to memory when nothing works.
bool OpenWithRecovery(Store& store, const std::string& path) {
    const std::string keptJournal = KeepJournal(path);
    OpenResult r = OpenStore(store, path);
    if (r.outcome != Outcome::Damaged && !keptJournal.empty()) {
        std::error_code ec;
        std::filesystem::remove(keptJournal, ec);
    }
    if (r.outcome == Outcome::Damaged) {
        if (auto aside = MoveAside(path, keptJournal)) {
            Log::Error("Preferences file " + path + " is damaged (" + r.reason + "); moved it to " + *aside +
                       " and started with default settings. To recover, stop the game and try `sqlite3 " +
                       *aside + " .recover`, or move the file back to " + path + " once repaired.");
            r = OpenStore(store, path);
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
        OpenMemory(store);
        return false;
    }
    return true;
}

// Lazily starts the in-memory store when Open was never called. Caller holds g_mutex.
Store& Current() {
    if (!g_store.db) OpenMemory(g_store);
    return g_store;
}

// A statement reported damage during play: move the file aside and carry on with a fresh one.
void RecoverFromDamage() {
    const std::string path = g_store.path;
    CloseStore(g_store);
    if (path.empty() || !OpenWithRecovery(g_store, path)) {
        if (!g_store.db) OpenMemory(g_store);
    }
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

// One committed write; a write that meets damage moves the file aside and is tried once more.
template <class Fn>
void Write(Statement which, const std::string& key, const char* what, Fn bind) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Store& store = Current();
        sqlite3_stmt* s = store.statements[which];
        if (!s) return;
        if (which != kDeleteAll) BindKey(s, key);
        bind(s);
        const int rc = Finish(s, sqlite3_step(s));
        if (rc == SQLITE_DONE) return;
        const std::string message = sqlite3_errmsg(store.db);
        if (IsDamageCode(rc) && !store.path.empty()) {
            RecoverFromDamage();
            continue;
        }
        std::string line = "Preferences: could not ";
        line.append(what).append(" \"").append(key).append("\": ").append(message);
        Log::Warning(line);
        return;
    }
}

// Reads a key's stored type and hands the row to `read`; false when the key is absent.
template <class Fn>
bool Read(const std::string& key, Fn read) {
    std::lock_guard<std::mutex> lock(g_mutex);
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
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

}  // namespace

bool Prefs::Open(const std::string& dbPath) {
    std::lock_guard<std::mutex> lock(g_mutex);
    CloseStore(g_store);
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

void Prefs::Close() {
    std::lock_guard<std::mutex> lock(g_mutex);
    CloseStore(g_store);
}

bool Prefs::IsOpen() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_store.db && !g_store.path.empty();
}

std::string Prefs::Path() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_store.db ? g_store.path : std::string();
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    int result = defaultValue;
    Read(key, [&](const std::string& type, sqlite3_stmt* s) {
        if (type == "int") {
            const int64_t v = sqlite3_column_int64(s, 1);
            result = static_cast<int>(
                std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        } else if (type == "float") {
            const double v = StoredDouble(s);
            if (!std::isnan(v))
                result = static_cast<int>(std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()),
                                                     double(std::numeric_limits<int>::max())));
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
        if (type == "float")
            result = static_cast<float>(StoredDouble(s));
        else if (type == "int")
            result = static_cast<float>(sqlite3_column_int64(s, 1));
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
        if (type == "string") {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 1));
            result.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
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
    std::lock_guard<std::mutex> lock(g_mutex);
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
        if (e.type == "int") {
            e.value = std::to_string(sqlite3_column_int64(s, 2));
        } else if (e.type == "float") {
            e.value =
                sqlite3_column_type(s, 2) == SQLITE_NULL ? "nan" : FloatText(sqlite3_column_double(s, 2));
        } else {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 2));
            e.value.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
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
