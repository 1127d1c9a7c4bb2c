// Opening the store's file whatever state it is in: a damaged file moved aside (kept, with its journal)
// and every value that still reads carried into a fresh store; a newer version's store played from
// untouched; one that cannot be written played from read-only. Internal to the preference store.
#pragma once
#include <string>

class PrefsStore;

class PrefsRecovery {
public:
    // Opens `path` into `store`; false (and the in-memory store) when no file could be used.
    static bool OpenWithRecovery(PrefsStore& store, const std::string& path);
};
