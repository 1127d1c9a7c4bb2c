// The preference store: integers, floats and strings by key, kept in SQLite in the data folder.
// Every write is its own committed transaction, so it survives a crash or a kill the moment it returns.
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
class Prefs {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    // Opens (creating when missing) the store at `dbPath`, closing any open one first. A damaged file
    // (not a database, corrupt, or not ours) is moved aside with an error line and a fresh store is
    // started. Returns false when no file could be used; the store then lives in memory.
    static bool Open(const std::string& dbPath);
    // Opens "prefs.sqlite3" in the data folder.
    static bool OpenInDataFolder();
    static void Close();
    // True while a file store is open (false for the in-memory store).
    static bool IsOpen();
    // The open file, or empty for the in-memory store.
    static std::string Path();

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
