// The daily puzzle's date arithmetic, its level and its stored streak.
#include "levels/DailyPuzzle.h"

#include <algorithm>
#include <climits>

#include "engine/Prefs.h"
#include "puzzle/Difficulty.h"
#include "puzzle/DifficultyCurve.h"
#include "puzzle/GradedGenerator.h"
#include "puzzle/LevelSolver.h"

namespace {
// Both values are stored as ints, so RecordWin refuses a day number above INT_MAX. Renaming a key
// would lose the player's record.
constexpr const char* kLastWonKey = "dailyLastWon";
constexpr const char* kStreakKey = "dailyStreak";
constexpr int kDayZeroYear = 2020, kDayZeroMonth = 12, kDayZeroDay = 12;
// Mixed into every day's seed so the daily puzzles are not the library's levels of the same seed.
constexpr uint64_t kDailySalt = 0x0da11e5eedULL;

// Days from 1 January 1970 of a proleptic Gregorian date (exact for any year, negative before 1970).
int64_t CivilDays(int64_t y, int m, int d) {
    // Counting years from March puts the leap day last, so the month formula needs no leap-year
    // case.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted by 399 first to round down,
    // which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Five months from March always span 153 days. For 12 December the month index is 9, giving
    // 275 + 12 - 1 = 286 days since 1 March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The SplitMix64 step. Each operation can be reversed, so different inputs never give the same
// result, while neighbouring dates get seeds that look unrelated.
uint64_t Mix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

int64_t DailyPuzzle::DayNumber(const Platform::DateTime& date) {
    return CivilDays(date.year, date.month, date.day) - CivilDays(kDayZeroYear, kDayZeroMonth, kDayZeroDay);
}

int64_t DailyPuzzle::Today() {
    return DayNumber(Platform::LocalNow());
}

Platform::DateTime DailyPuzzle::DateOf(int64_t day) {
    // The inverse of CivilDays.
    const int64_t z = day + CivilDays(kDayZeroYear, kDayZeroMonth, kDayZeroDay) + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters only on the era's
    // final day: 146096 - 100 + 4 - 1 = 145999, which gives year 399 and not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    Platform::DateTime date;
    // January and February close a March-based year, so they belong to the next calendar year.
    date.year = static_cast<int>(yoe + era * 400 + (m <= 2));
    date.month = m;
    date.day = d;
    return date;
}

std::string DailyPuzzle::DateLine(int64_t day) {
    static const char* const kWeekdays[] = {"Thursday", "Friday",  "Saturday", "Sunday",
                                            "Monday",   "Tuesday", "Wednesday"};
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    const Platform::DateTime date = DateOf(day);
    // 1 January 1970 was a Thursday.
    const int64_t sinceEpoch = CivilDays(date.year, date.month, date.day);
    // The remainder is negative before 1970, hence the second step. Day 0 is 18608 days after the
    // epoch, remainder 2: Saturday.
    const int weekday = static_cast<int>(((sinceEpoch % 7) + 7) % 7);
    return std::string(kWeekdays[weekday]) + " " + std::to_string(date.day) + " " + kMonths[date.month - 1];
}

uint64_t DailyPuzzle::Seed(int64_t day) {
    const Platform::DateTime date = DateOf(day);
    // Packs the date as decimal digits, 20201212 for day 0.
    return Mix(kDailySalt ^ (static_cast<uint64_t>(date.year) * 10000 + date.month * 100 + date.day));
}

int DailyPuzzle::DifficultyLevel(int playerLevel) {
    // Level numbers ending in 7 stand on the saw-tooth's climb to its peak (the peaks end in 9).
    constexpr int kStep = 17;
    // Rounds down to a ten and steps back three, so the cap also ends in 7.
    constexpr int kLastStep = DifficultyCurve::kLastLevel - DifficultyCurve::kLastLevel % 10 - 3;
    // Levels 40 to 59 are stage 2 and all get 40 + 17 = 57.
    const int stage = std::clamp(playerLevel, 0, DifficultyCurve::kLastLevel) / kStage;
    return std::min(stage * kStage + kStep, kLastStep);
}

LevelData DailyPuzzle::Generate(int64_t day, int playerLevel) {
    GradedGenerator::Options options;
    options.seed = Seed(day);
    const int level = DifficultyLevel(playerLevel);
    options.firstLevel = options.lastLevel = level;
    LevelSolver solver;
    Difficulty meter;
    return GradedGenerator(options).Make(level, solver, meter).data;
}

int64_t DailyPuzzle::LastWon() {
    const int stored = Prefs::GetInt(kLastWonKey, -1);
    return stored >= 0 ? stored : -1;
}

bool DailyPuzzle::PaysOn(int64_t day) {
    return day >= 0 && day > LastWon();
}

int DailyPuzzle::StreakOn(int64_t day) {
    const int64_t last = LastWon();
    if (last < 0) return 0;
    const int streak = std::max(0, Prefs::GetInt(kStreakKey, 0));
    // With day 9 won last, days 9 and 10 show the streak and day 11 shows 0; the stored count
    // itself is left alone.
    return last >= day - 1 ? streak : 0;
}

bool DailyPuzzle::RecordWin(int64_t day) {
    if (!PaysOn(day) || day > INT_MAX) return false;
    const int64_t last = LastWon();
    // Must be read before the writes below. Without last >= 0, a win on day 0 would match the -1
    // of an empty record and continue a leftover count.
    const int streak = last >= 0 && last == day - 1 ? std::max(0, Prefs::GetInt(kStreakKey, 0)) : 0;
    Prefs::SetInt(kLastWonKey, static_cast<int>(day));
    Prefs::SetInt(kStreakKey, streak < INT_MAX ? streak + 1 : streak);
    return true;
}
