// Recovery of the store's file. Nothing the player may need is ever deleted: a damaged file and its
// journal are renamed beside the store, where sqlite3 finds them together.
#include "engine/PrefsRecovery.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "engine/Log.h"
#include "engine/PrefsDiagnostics.h"
#include "engine/PrefsStore.h"

namespace {

using Outcome = PrefsStore::Outcome;
using OpenResult = PrefsStore::OpenResult;
using Access = PrefsStore::Access;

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
    std::string aside = path + ".damaged-" + PrefsStore::Timestamp();
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = path + ".damaged-" + PrefsStore::Timestamp() + "-" + std::to_string(n);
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

// A store written by a newer version of the game: played from as it is, never written, moved or
// repaired, and the player told once that progress is not kept. When even reading it fails (the newer
// version changed the table), play goes on in memory and the file still stays as it was.
bool OpenNewer(PrefsStore& store, const std::string& path, const std::string& why) {
    const OpenResult r =
        store.Open(path, PrefsStore::PendingJournal(path) ? Access::ReadOnly : Access::Immutable);
    if (r.outcome == Outcome::Ok) {
        store.readOnly = true;
        PrefsDiagnostics::ReportUnsaved("the preferences file " + path + " is kept as it is: " + why);
        return true;
    }
    Log::Error("Preferences file " + path + " cannot be read by this version of the game: " + why + " (" +
               r.reason + "). It is kept as it is; settings will not be kept this session.");
    PrefsDiagnostics::NoteUnsaved("the preferences file was written by a newer version of the game");
    store.OpenMemory();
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
Rescue RescueFrom(PrefsStore& fresh, const std::string& aside) {
    Rescue rescue;
    sqlite3* db = nullptr;
    const Access access = PrefsStore::PendingJournal(aside) ? Access::ReadOnly : Access::Immutable;
    if (sqlite3_open_v2(PrefsStore::FileUri(aside, access).c_str(), &db,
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

    sqlite3_stmt* set = fresh.statements[PrefsStore::kSet];
    if (!set || sqlite3_exec(fresh.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return rescue;
    for (const auto& [key, row] : rows) {
        PrefsStore::BindKey(set, key);
        sqlite3_bind_text(set, 2, row.type.c_str(), -1, SQLITE_TRANSIENT);
        if (row.cell == SQLITE_INTEGER)
            sqlite3_bind_int64(set, 3, row.i);
        else if (row.cell == SQLITE_FLOAT)
            sqlite3_bind_double(set, 3, row.d);
        else if (row.cell == SQLITE_NULL)
            sqlite3_bind_null(set, 3);
        else
            sqlite3_bind_text(set, 3, row.text.data(), static_cast<int>(row.text.size()), SQLITE_TRANSIENT);
        if (PrefsStore::Finish(set, sqlite3_step(set)) == SQLITE_DONE) ++rescue.kept;
    }
    if (sqlite3_exec(fresh.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(fresh.db, "ROLLBACK", nullptr, nullptr, nullptr);
        rescue.kept = 0;
    }
    return rescue;
}

}  // namespace

// Opens `path`, moving a damaged file aside once; a file that can be read but not written is read.
// Falls back to memory when nothing works.
bool PrefsRecovery::OpenWithRecovery(PrefsStore& store, const std::string& path) {
    const std::string keptJournal = KeepJournal(path);
    OpenResult r = store.Open(path);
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
            store.Open(path, PrefsStore::PendingJournal(path) ? Access::ReadOnly : Access::Immutable);
        if (readOnly.outcome == Outcome::Ok) {
            store.readOnly = true;
            PrefsDiagnostics::ReportUnsaved(PrefsDiagnostics::WhyUnwritable(path, r.rc, r.reason));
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
            r = store.Open(path);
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
            store.OpenMemory();
            return false;
        }
    }
    if (r.outcome != Outcome::Ok) {
        Log::Error("Could not open the preferences file " + path + " (" + r.reason +
                   "); settings will not be kept this session. Check that the data folder is writable.");
        PrefsDiagnostics::NoteUnsaved(PrefsDiagnostics::WhyUnwritable(path, r.rc, r.reason));
        store.OpenMemory();
        return false;
    }
    if (store.readOnly)
        PrefsDiagnostics::ReportUnsaved(PrefsDiagnostics::WhyUnwritable(path, SQLITE_READONLY, ""));
    return true;
}
