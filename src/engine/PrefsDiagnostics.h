// What the preference store tells the player and the log: why progress cannot be saved (once per
// opening), and what a stored cell holds when it is not what a read expects. Internal to the store.
#pragma once
#include <sqlite3.h>

#include <string>

class PrefsStore;

class PrefsDiagnostics {
public:
    // The plain reason a store cannot be written, for the player: the file system says it best.
    static std::string WhyUnwritable(const std::string& path, int rc, const std::string& message);
    // Told once per Open: the first failure names the reason; later ones would only repeat it.
    static void ReportUnsaved(const std::string& reason);
    // Remembers why nothing is kept without telling (the caller has said so in its own words).
    static void NoteUnsaved(const std::string& reason);
    static void WriteFailed(const PrefsStore& store, int rc, const std::string& message, const char* what,
                            const std::string& key);
    // What a stored cell holds, for a log line.
    static std::string Found(sqlite3_stmt* s, int column);
    // Why progress cannot be saved, or empty; kept until Forget (a new Open).
    static const std::string& SaveProblem();
    static void Forget();
};
