// The preference store: integers, floats and strings by key, kept in SQLite in the data folder.
// Every write commits on its own, unless a Prefs::Batch groups writes that belong together.
#pragma once
#include <string>
#include <vector>

// One stored preference as `decant prefs list` shows it.
struct PrefEntry {
    std::string key;
    std::string type;   // "int", "float" or "string"
    std::string value;  // decimal for numbers (shortest text that reads back exactly), raw for strings
};

// Until Open is called (tests, tools) and after Close, the store lives in memory and starts empty.
// Keys are outside input: they only ever reach SQLite as bound parameters.
//
// Reading across types: an int key read as float converts exactly, a float key read as int truncates
// toward zero (clamped to the int range; NaN reads as the default); numbers and strings never convert
// into each other, so GetInt on a string key, or GetString on a number key, answers the default.
// Such a value, or one whose stored bytes do not fit its type (text or a blob under an int), is
// reported once with one log line naming the key and what was found, and before anything replaces it
// the store is copied beside itself ("prefs.sqlite3.before-repair-..."), so the original survives.
class Prefs {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    // Writes that belong together (a win's level advance and its drops; a purchase and its price):
    // open one on the stack around them and they commit as one when it goes out of scope, so a kill
    // keeps all of them or none. If any of them fails (disk full, read-only store) none is kept. Reads
    // inside see the batch's own writes. Batches nest: only the outermost one commits. Other threads'
    // reads and writes wait until it ends, so keep it around the writes only, within one call.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // False once a write in the batch failed: nothing of it will be kept.
        bool ok() const;
    };

    // Opens (creating when missing) the store at `dbPath`, closing any open one first. A damaged file
    // (not a database, corrupt, or not ours) is moved aside with an error line and a fresh store is
    // started. A store that can be read but not written (read-only folder, full disk) is opened for
    // reading: play goes on with what it holds, and one error line says that progress cannot be saved
    // and why. Returns false when no file could be used; the store then lives in memory.
    static bool Open(const std::string& dbPath);
    // Opens "prefs.sqlite3" in the data folder.
    static bool OpenInDataFolder();
    // Opens an existing store for reading only: never creates, moves, repairs or writes a file (the
    // journal it finds is read, not folded in). False with `error` set when there is no store at
    // `dbPath` or it cannot be read as ours; the in-memory store is then in use.
    static bool OpenReadOnly(const std::string& dbPath, std::string* error);
    static void Close();
    // True while a file store is open (false for the in-memory store).
    static bool IsOpen();
    // The open file, or empty for the in-memory store.
    static std::string Path();
    // Why progress cannot be saved ("disk full", "the data folder ... is read-only"), or empty while
    // every write has been kept. Set at the first failure and kept until the next Open.
    static std::string SaveProblem();
    // Called after each change reaches the file: a write on its own, or the outermost batch's commit;
    // never for a batch that kept nothing, nor for the in-memory store. The browser build hands the
    // store to the page's storage from here. It runs on the writing thread with the store held: keep it
    // short and do not use Prefs from it. One hook at a time; nullptr removes it.
    static void SetCommitHook(void (*hook)());

    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Every stored preference, sorted by key (byte order).
    static std::vector<PrefEntry> List();
};
