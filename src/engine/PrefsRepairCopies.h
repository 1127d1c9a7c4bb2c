// Values that do not fit how they are read (a hand edit, an odd row): reported once, read as the
// default, and before the game first replaces one the whole store is copied beside itself, so the
// original survives. Internal to the preference store.
#pragma once
#include <string>

class PrefsStore;

class PrefsRepairCopies {
public:
    // A read of `key` met `found` where `expected` belongs.
    static void Suspect(const PrefsStore& store, const std::string& key, const char* expected,
                        const std::string& found);
    // Before `key` is written: copies the committed store aside if `key` held such a value.
    static void KeepOriginalOf(const PrefsStore& store, const std::string& key);
    // Every key was deleted: nothing is left to keep.
    static void ForgetSuspects();
    // A new Open starts its own reports.
    static void Forget();
};
