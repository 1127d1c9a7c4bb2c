// The preference store's connection to its file (or to memory): opening it and checking that it is
// ours, creating the table in a new file, the statements prepared once, and the small SQLite helpers
// the other parts of the store share. Internal to the engine's preference store.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

class PrefsStore {
public:
    enum Statement { kGet, kSet, kHas, kDelete, kDeleteAll, kList, kStatementCount };

    // What opening a file came to: usable, damaged (move it aside and start again), written by a newer
    // version of the game (read it, change nothing), or unusable for another reason (permissions, a
    // full disk, a lock held elsewhere), which is not the file's fault.
    enum class Outcome { Ok, Damaged, Newer, Failed };
    struct OpenResult {
        Outcome outcome = Outcome::Ok;
        std::string reason;
        int rc = SQLITE_OK;
        bool foreign = false;  // damaged in the sense of not ours: nothing in it is read back
    };
    // How a file is opened: for play (read and write), or only read, with or without its journal.
    enum class Access { ReadWrite, ReadOnly, Immutable };

    sqlite3* db = nullptr;
    sqlite3_stmt* statements[kStatementCount] = {};
    std::string path;       // empty for the in-memory store
    bool readOnly = false;  // writes cannot be kept
    bool noTable = false;   // an empty file opened for reading: nothing stored yet

    // Opens `path` ("" for memory) and checks it; on anything but Ok the connection is closed again.
    OpenResult Open(const std::string& path, Access access = Access::ReadWrite);
    // The in-memory store (an error line if even that fails).
    void OpenMemory();
    void Close();

    static bool IsDamageCode(int rc);
    // Steps a bound statement to its end, then resets it for the next use. Returns the last code.
    static int Finish(sqlite3_stmt* s, int rc);
    static void BindKey(sqlite3_stmt* s, const std::string& key);
    // Runs a one-row query and returns its first column as an integer.
    static std::optional<int64_t> QueryInt(sqlite3* db, const char* sql, int* rcOut);
    // Whether a journal beside the file holds writes not yet folded into it (an empty one holds none).
    static bool PendingJournal(const std::string& path);
    // A file name as an SQLite URI, so read-only opening can say "mode=ro" or "immutable=1".
    static std::string FileUri(const std::string& path, Access access);
    // Local date and time for the names of copies kept beside the store.
    static std::string Timestamp();
};
