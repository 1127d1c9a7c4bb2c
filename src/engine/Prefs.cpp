// Preference store: the public face (reads, writes, batches, listing) over one connection guarded by a
// recursive lock. Opening and recovery (PrefsRecovery), the connection (PrefsStore), the copies kept
// before a repair (PrefsRepairCopies) and what is told (PrefsDiagnostics) each live apart.
#include "engine/Prefs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/PrefsDiagnostics.h"
#include "engine/PrefsFloatText.h"
#include "engine/PrefsRecovery.h"
#include "engine/PrefsRepairCopies.h"
#include "engine/PrefsStore.h"

namespace {

using Outcome = PrefsStore::Outcome;
using OpenResult = PrefsStore::OpenResult;
using Access = PrefsStore::Access;

// Recursive: a batch holds it from its start to its end while the writes inside take it again.
std::recursive_mutex g_mutex;
PrefsStore g_store;

struct BatchState {
    int depth = 0;
    bool failed = false;
};
BatchState g_batch;
std::atomic<void (*)()> g_commitHook{nullptr};

// A change reached the file: tell whoever keeps a copy of it.
void Committed(const PrefsStore& store) {
    if (store.path.empty()) return;
    if (auto hook = g_commitHook.load()) hook();
}

// Lazily starts the in-memory store when Open was never called. Caller holds g_mutex.
PrefsStore& Current() {
    if (!g_store.db) g_store.OpenMemory();
    return g_store;
}

// A statement reported damage during play: move the file aside and carry on with a fresh one. A batch
// under way loses its transaction with the file, so the rest of it is not written either.
void RecoverFromDamage() {
    const std::string path = g_store.path;
    if (g_batch.depth > 0) g_batch.failed = true;
    g_store.Close();
    if (path.empty() || !PrefsRecovery::OpenWithRecovery(g_store, path)) {
        if (!g_store.db) g_store.OpenMemory();
    }
}

// One write: committed at once, or with the batch it belongs to. A write that meets damage moves the
// file aside and is tried once more (outside a batch; inside one the batch is lost with the file).
template <class Fn>
void Write(PrefsStore::Statement which, const std::string& key, const char* what, Fn bind) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // A batch that lost a write keeps none: the rest of it must not land on its own.
    if (g_batch.depth > 0 && g_batch.failed) return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        PrefsStore& store = Current();
        sqlite3_stmt* s = store.statements[which];
        if (!s) {
            if (g_batch.depth > 0) g_batch.failed = true;
            PrefsDiagnostics::WriteFailed(store, SQLITE_READONLY, "", what, key);
            return;
        }
        if (which != PrefsStore::kDeleteAll) PrefsRepairCopies::KeepOriginalOf(store, key);
        if (which != PrefsStore::kDeleteAll) PrefsStore::BindKey(s, key);
        bind(s);
        const int rc = PrefsStore::Finish(s, sqlite3_step(s));
        if (rc == SQLITE_DONE) {
            if (which == PrefsStore::kDeleteAll) PrefsRepairCopies::ForgetSuspects();
            if (g_batch.depth == 0) Committed(store);
            return;
        }
        const std::string message = sqlite3_errmsg(store.db);
        if (PrefsStore::IsDamageCode(rc) && !store.path.empty()) {
            const bool inBatch = g_batch.depth > 0;
            RecoverFromDamage();
            if (inBatch) return;
            continue;
        }
        if (g_batch.depth > 0) g_batch.failed = true;
        PrefsDiagnostics::WriteFailed(store, rc, message, what, key);
        return;
    }
}

// Reads a key's stored type and hands the row to `read`; false when the key is absent.
template <class Fn>
bool Read(const std::string& key, Fn read) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    PrefsStore& store = Current();
    sqlite3_stmt* s = store.statements[PrefsStore::kGet];
    if (!s) return false;
    PrefsStore::BindKey(s, key);
    int rc = sqlite3_step(s);
    bool found = false;
    if (rc == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        found = read(std::string(type ? type : ""), s);
        rc = SQLITE_DONE;
    }
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(store.db);
    PrefsStore::Finish(s, rc);
    if (rc != SQLITE_DONE) {
        if (PrefsStore::IsDamageCode(rc) && !store.path.empty())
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

// Forgets what the last store told us: a new Open starts its own reports.
void ForgetReports() {
    PrefsDiagnostics::Forget();
    PrefsRepairCopies::Forget();
}

}  // namespace

bool Prefs::Open(const std::string& dbPath) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_store.Close();
    ForgetReports();
    if (dbPath.empty() || dbPath == ":memory:") {
        g_store.OpenMemory();
        return false;
    }
    std::error_code ec;
    const auto parent = std::filesystem::path(dbPath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return PrefsRecovery::OpenWithRecovery(g_store, dbPath);
}

bool Prefs::OpenInDataFolder() {
    return Open(Platform::DataPath() + "/" + kFileName);
}

bool Prefs::OpenReadOnly(const std::string& dbPath, std::string* error) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_store.Close();
    ForgetReports();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        g_store.OpenMemory();
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dbPath, ec))
        return fail("there is no preference store at " + dbPath);
    // Without a journal nothing is pending and the file alone is read, touching nothing; with one (the
    // game is running, or was killed) SQLite reads it through the shared index beside it.
    const OpenResult r =
        g_store.Open(dbPath, PrefsStore::PendingJournal(dbPath) ? Access::ReadOnly : Access::Immutable);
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
    g_store.Close();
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
    return PrefsDiagnostics::SaveProblem();
}

// ---- batches -------------------------------------------------------------------------------

Prefs::Batch::Batch() {
    g_mutex.lock();
    if (g_batch.depth++ > 0) return;
    g_batch.failed = false;
    PrefsStore& store = Current();
    if (!store.db) {
        g_batch.failed = true;
        return;
    }
    // IMMEDIATE takes the write lock now, so a batch never finds the store taken half way.
    if (sqlite3_exec(store.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        g_batch.failed = true;
        PrefsDiagnostics::WriteFailed(store, sqlite3_extended_errcode(store.db), sqlite3_errmsg(store.db),
                                      "start saving", "");
    }
}

Prefs::Batch::~Batch() {
    if (--g_batch.depth == 0) {
        PrefsStore& store = g_store;
        if (store.db && !sqlite3_get_autocommit(store.db)) {
            if (g_batch.failed) {
                sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
            } else if (sqlite3_exec(store.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                const int rc = sqlite3_extended_errcode(store.db);
                const std::string message = sqlite3_errmsg(store.db);
                if (!sqlite3_get_autocommit(store.db))
                    sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
                g_batch.failed = true;
                PrefsDiagnostics::WriteFailed(store, rc, message, "save", "");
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
            PrefsRepairCopies::Suspect(g_store, key, "an integer",
                                       PrefsDiagnostics::Found(s, 1) + " (stored as " + type + ")");
        }
        return true;
    });
    return result;
}

void Prefs::SetInt(const std::string& key, int value) {
    Write(PrefsStore::kSet, key, "save", [&](sqlite3_stmt* s) {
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
            PrefsRepairCopies::Suspect(g_store, key, "a number",
                                       PrefsDiagnostics::Found(s, 1) + " (stored as " + type + ")");
        return true;
    });
    return result;
}

void Prefs::SetFloat(const std::string& key, float value) {
    Write(PrefsStore::kSet, key, "save", [&](sqlite3_stmt* s) {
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
            PrefsRepairCopies::Suspect(g_store, key, "a string",
                                       PrefsDiagnostics::Found(s, 1) + " (stored as " + type + ")");
        }
        return true;
    });
    return result;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    Write(PrefsStore::kSet, key, "save", [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 2, "string", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool Prefs::HasKey(const std::string& key) {
    return Read(key, [](const std::string&, sqlite3_stmt*) { return true; });
}

void Prefs::DeleteKey(const std::string& key) {
    Write(PrefsStore::kDelete, key, "delete", [](sqlite3_stmt*) {});
}

void Prefs::DeleteAll() {
    Write(PrefsStore::kDeleteAll, "", "delete all preferences", [](sqlite3_stmt*) {});
}

std::vector<PrefEntry> Prefs::List() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    PrefsStore& store = Current();
    std::vector<PrefEntry> entries;
    sqlite3_stmt* s = store.statements[PrefsStore::kList];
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
            e.value = cell == SQLITE_NULL ? "nan" : PrefsFloatText::Of(sqlite3_column_double(s, 2));
        } else if (e.type == "string" && cell == SQLITE_TEXT) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 2));
            e.value.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        } else {
            // Shown as found, so a hand-edited or damaged value can be seen and put right.
            e.value = "(" + PrefsDiagnostics::Found(s, 2) + ")";
        }
        entries.push_back(std::move(e));
    }
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(store.db);
    PrefsStore::Finish(s, rc);
    if (rc != SQLITE_DONE) {
        if (PrefsStore::IsDamageCode(rc) && !store.path.empty())
            RecoverFromDamage();
        else
            Log::Warning("Preferences: could not list the store: " + message);
    }
    return entries;
}
