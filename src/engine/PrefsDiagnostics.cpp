// Diagnostics of the preference store. The reason progress cannot be saved is kept for the player's
// notice and for `SaveProblem`; each is said once per opening of the store.
#include "engine/PrefsDiagnostics.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"
#include "engine/PrefsStore.h"

namespace {

// Why progress cannot be saved, once something failed to save (told once per Open).
std::string g_saveProblem;

// A bare file name has an empty parent, which the file system calls below could not look up, so
// "prefs.sqlite3" gives ".".
std::string ParentFolder(const std::string& path) {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? std::string(".") : dir;
}

}  // namespace

// Goes from the most certain cause to the vaguest: SQLite's own code, the file system, the folder,
// the file, and last SQLite's message, or its standard text for `rc` when `message` is empty.
std::string PrefsDiagnostics::WhyUnwritable(const std::string& path, int rc, const std::string& message) {
    // Extended codes carry the primary code in their low byte, so the mask matches either form.
    if ((rc & 0xff) == SQLITE_FULL) return "disk full";
    const std::string dir = ParentFolder(path);
    struct statvfs fs {};
    if (statvfs(dir.c_str(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY) return "the data folder " + dir + " is on a read-only file system";
        if (fs.f_bavail == 0) return "disk full";
    }
    if (access(dir.c_str(), W_OK) != 0)
        return "the data folder " + dir + " is not writable (" + std::strerror(errno) + ")";
    // A file that does not exist yet is not read-only, so ENOENT falls through to SQLite's
    // message.
    if (access(path.c_str(), W_OK) != 0 && errno != ENOENT)
        return "the preferences file " + path + " is read-only (" + std::strerror(errno) + ")";
    return message.empty() ? std::string(sqlite3_errstr(rc)) : message;
}

void PrefsDiagnostics::ReportUnsaved(const std::string& reason) {
    // The stored reason doubles as the "already told" mark, so a reason left by NoteUnsaved
    // silences this too, until Forget clears it.
    if (!g_saveProblem.empty()) return;
    g_saveProblem = reason;
    Log::Error("Progress cannot be saved: " + reason +
               ". Play goes on with the progress stored so far; what is won from now on is not kept "
               "until this is fixed.");
}

void PrefsDiagnostics::WriteFailed(const PrefsStore& store, int rc, const std::string& message,
                                   const char* what, const std::string& key) {
    // With a file open, the failure becomes the one lasting save problem, and `what` and `key` go
    // unused. The in-memory store has no path, so each failed write gets its own warning and
    // SaveProblem stays as it was.
    if (!store.path.empty()) {
        ReportUnsaved(WhyUnwritable(store.path, rc, message));
        return;
    }
    std::string line = "Preferences: could not ";
    line.append(what).append(" \"").append(key).append("\": ").append(message);
    Log::Warning(line);
}

void PrefsDiagnostics::NoteUnsaved(const std::string& reason) {
    if (g_saveProblem.empty()) g_saveProblem = reason;
}

std::string PrefsDiagnostics::Found(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            return "the integer " + std::to_string(sqlite3_column_int64(s, column));
        case SQLITE_FLOAT:
            return "the number " + std::to_string(sqlite3_column_double(s, column));
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            // The length is asked for after sqlite3_column_text, so it counts the bytes of the
            // UTF-8 text just returned, embedded zeros included.
            std::string t(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, column)));
            if (t.size() > 80) t = t.substr(0, 80) + "...";
            return "the text \"" + t + "\"";
        }
        default: {
            const int n = sqlite3_column_bytes(s, column);
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, column));
            std::string hex;
            // Shows at most 32 bytes as 64 hex digits; an empty blob may come back as a null
            // pointer, but then the loop never reads it.
            for (int i = 0; i < n && i < 32; ++i) {
                char b[3];
                std::snprintf(b, sizeof b, "%02x", bytes[i]);
                hex += b;
            }
            return "a blob of " + std::to_string(n) + " bytes (" + hex + (n > 32 ? "..." : "") + ")";
        }
    }
}

// The reference follows later changes, so copy the text if it must outlive Forget.
const std::string& PrefsDiagnostics::SaveProblem() {
    return g_saveProblem;
}

void PrefsDiagnostics::Forget() {
    g_saveProblem.clear();
}
