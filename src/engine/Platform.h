// Where the game's files live (the per-user data folder, the packaged assets) and the local clock.
// The data folder is SDL's per-user preference path unless --data-dir chose another; tests swap the clock.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class Platform {
public:
    // A local wall-clock reading. Differences are taken on the calendar, as a wall clock shows them:
    // a daylight-saving change does not add or remove an hour.
    struct DateTime {
        int year = 1970;
        int month = 1;  // 1..12
        int day = 1;    // 1..31
        int hour = 0;
        int minute = 0;
        int second = 0;

        // Seconds from `earlier` to this reading (negative when this one comes first).
        int64_t SecondsSince(const DateTime& earlier) const;
        // Whole days from `earlier` to this reading, truncated toward zero.
        int64_t WholeDaysSince(const DateTime& earlier) const;
        bool operator==(const DateTime&) const = default;
    };

    // While the game starts, pictures and sounds are made in bursts of large, short-lived blocks. During
    // that time the allocator hands every large block back to the system as soon as it is freed, so one
    // burst's memory never stays in the process to add to the next (KeepMemoryLow, first thing). Once
    // the bursts are over (SettleMemory), freed memory goes back and large blocks are kept for reuse
    // again: the software renderer takes a screen-sized block every frame, and mapping it afresh each
    // time costs several milliseconds a frame.
    static void KeepMemoryLow();
    static void SettleMemory();

    // Called first by a worker thread that spends most of its life waiting (a queue's worker). In the
    // browser build a waiting thread otherwise wakes ten times a second to look for a cancellation the
    // game never sends, and an idle page pays for every wake; after this call it sleeps until woken.
    static void WorkerWaitsQuietly();

    // The data folder, without a trailing separator. Resolved once from SDL's per-user preference
    // path for Tovrin/Decant unless SetDataPath chose one.
    static std::string DataPath();
    // Makes `dir` (created with its parents when missing) the data folder. Logs an error and returns
    // false, leaving the previous choice, when it cannot be created or is not a folder.
    static bool SetDataPath(const std::string& dir);
    // Forgets an earlier SetDataPath (tests).
    static void ResetDataPath();

    // A folder of the user's own cache ($XDG_CACHE_HOME, else ~/.cache) named `name`, made private to the
    // user when missing. Empty when there is no such place, or when what is there is not a folder that
    // belongs to this user and only them (another user may have made it first, or planted a link).
    static std::string UserCacheFolder(const std::string& name);

    // The packaged assets, without a trailing separator: $DECANT_ASSETS when set, else "assets"
    // beside the binary, where the build copies them.
    static std::string AssetsPath();

    // The local date and time now, or the override's answer while one is installed.
    static DateTime LocalNow();
    // Installs a clock for tests and replays; an empty function restores the system clock.
    static void SetClockOverride(std::function<DateTime()> clock);
};
