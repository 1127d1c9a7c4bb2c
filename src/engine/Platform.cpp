// Data folder, assets folder, local clock and how the allocator returns memory. The only place that asks
// SDL or the C library where things are and what time it is, so tests can redirect all three.
#include "engine/Platform.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __EMSCRIPTEN__
#include <pthread.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"

namespace {

// Guards both the chosen data folder and the clock override. It is not recursive, so code holding
// it must not call another function here that locks it.
std::mutex g_mutex;
std::string g_dataPath;  // empty until resolved or chosen
std::function<Platform::DateTime()> g_clock;

// Days since 1970-01-01 of a proleptic Gregorian date (valid far beyond any clock we will meet).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year and needs no
    // special case; January and February belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so the 399 shift makes negative years round down and keeps
    // the year within its 400-year era in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year becomes 1969, era 4, year of era 369, day of year 306 and day of era
    // 135080; 584388 + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

int64_t CalendarSeconds(const Platform::DateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 +
           t.second;
}

// Stops at one character, so the root "/" survives.
std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

int64_t Platform::DateTime::SecondsSince(const DateTime& earlier) const {
    return CalendarSeconds(*this) - CalendarSeconds(earlier);
}

int64_t Platform::DateTime::WholeDaysSince(const DateTime& earlier) const {
    // From 23:00 to 01:00 the next day is 7200 seconds, hence 0 whole days, although the date
    // changed.
    return SecondsSince(earlier) / 86400;  // integer division truncates toward zero
}

std::string Platform::DataPath() {
    // Held through the whole lookup, so two threads cannot both resolve the folder. The error
    // below is logged under it too, so logging must not call back into DataPath.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_dataPath.empty()) return g_dataPath;
    if (char* pref = SDL_GetPrefPath("Tovrin", "Decant")) {
        g_dataPath = WithoutTrailingSeparator(pref);
        SDL_free(pref);
    } else {
        std::error_code ec;
        g_dataPath = std::filesystem::current_path(ec).string();
        // An empty result would read as unresolved on the next call, so "." stands in.
        if (ec || g_dataPath.empty()) g_dataPath = ".";
        Log::Error("Could not find the per-user data folder (" + std::string(SDL_GetError()) + "); using " +
                   g_dataPath + " instead. Start with --data-dir DIR to choose one.");
    }
    return g_dataPath;
}

bool Platform::SetDataPath(const std::string& dir) {
    if (dir.empty()) {
        Log::Error("The data folder cannot be an empty path; pass --data-dir DIR with a folder name.");
        return false;
    }
    std::error_code ec;
    const std::filesystem::path path(dir);
    std::filesystem::create_directories(path, ec);
    // The folder test also covers a path that already existed, and failing here leaves the earlier
    // choice untouched.
    if (ec || !std::filesystem::is_directory(path)) {
        Log::Error("Could not create the data folder " + dir + (ec ? " (" + ec.message() + ")" : "") +
                   "; choose a writable folder with --data-dir DIR.");
        return false;
    }
    // Absolute, so a later change of working folder cannot move the player's files.
    const std::string chosen = std::filesystem::absolute(path, ec).lexically_normal().string();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_dataPath = WithoutTrailingSeparator(ec ? dir : chosen);
    return true;
}

void Platform::KeepMemoryLow() {
#ifdef __GLIBC__
    // Blocks of 256 KiB or more get their own mapping, unmapped on free. Setting the threshold
    // also turns off glibc's automatic raising of it, which is why SettleMemory must set it by
    // hand.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void Platform::SettleMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
    // What the allocator would have grown to by itself after seeing screen-sized blocks.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // Up to 64 MiB of free space at the top of the heap is kept, so a 1920x1080 frame at 4 bytes a
    // pixel, about 8 MB, is reused.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void Platform::WorkerWaitsQuietly() {
#ifdef __EMSCRIPTEN__
    // This state belongs to the calling thread, so each worker has to make the call itself.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
#endif
}

void Platform::ResetDataPath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_dataPath.clear();
}

std::string Platform::UserCacheFolder(const std::string& name) {
    namespace fs = std::filesystem;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = fs::path(home) / ".cache";
    else
        return "";
    const fs::path dir = base / name;
    std::error_code ec;
    // Errors here and from mkdir are ignored because an existing folder is normal; the lstat check
    // below decides.
    fs::create_directories(base, ec);
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    // lstat does not follow a link, so a link to a folder is refused. Mode 0755 passes and 0775
    // does not.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "";
    return dir.string();
}

std::string Platform::AssetsPath() {
    if (const char* env = std::getenv("DECANT_ASSETS"); env && *env) return WithoutTrailingSeparator(env);
    std::string base;
    if (char* b = SDL_GetBasePath()) {
        base = b;
        SDL_free(b);
    }
    if (base.empty()) return "assets";
    if (base.back() != '/' && base.back() != '\\') base += '/';
    return base + "assets";
}

Platform::DateTime Platform::LocalNow() {
    std::function<DateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied so the override runs after the lock is released and may itself call functions
        // that take it.
        clock = g_clock;
    }
    if (clock) return clock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as the last ordinary one
    return t;
}

void Platform::SetClockOverride(std::function<DateTime()> clock) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_clock = std::move(clock);
}
