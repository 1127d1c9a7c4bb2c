// The daily puzzle: one level a day made from the local date and the player's stage, so every player of
// a stage meets the same one that day and it can be made again at will; a streak of consecutive days
// won, and a bonus paid once a day. Days are counted on the local calendar from 12 December 2020, like
// the daily free drops.
#pragma once
#include <cstdint>
#include <string>

#include "engine/Platform.h"
#include "puzzle/LevelData.h"

class DailyPuzzle {
public:
    // Players within one stage of this many levels meet the same puzzle on a date.
    static constexpr int kStage = 20;

    // Day number of a calendar date (the time of day does not count): 0 is 12 December 2020.
    static int64_t DayNumber(const Platform::DateTime& date);
    // Today's day number by the local clock (which tests replace).
    static int64_t Today();
    // The calendar date of a day number.
    static Platform::DateTime DateOf(int64_t day);
    // "Saturday 2 January" for the puzzle's card.
    static std::string DateLine(int64_t day);

    // The seed of a day's puzzle: the date and nothing else.
    static uint64_t Seed(int64_t day);
    // The library level whose difficulty the daily puzzle takes for a player on level `playerLevel`:
    // near the top of the player's stage, on one of the curve's harder steps (a number ending in 7), so
    // it is a challenge a little beyond the levels around it without being a peak.
    static int DifficultyLevel(int playerLevel);
    // The puzzle of day `day` for a player whose current level is `playerLevel`, made by the graded
    // generator (the library's own) at DifficultyLevel, seeded by the date: the same for every player
    // of that stage that day. Takes up to a few tenths of a second; the game makes it on a worker.
    static LevelData Generate(int64_t day, int playerLevel);

    // ---- stored: "dailyLastWon" (day number of the latest day won), "dailyStreak" ----
    // The latest day whose puzzle was won, -1 before the first (or when the stored value cannot be one).
    static int64_t LastWon();
    // Whether winning day `day`'s puzzle pays: only a day later than every day won before, so a clock
    // moved back (or a second win the same day) never pays again.
    static bool PaysOn(int64_t day);
    // The streak as it stands on day `day`: consecutive days won up to that day or the day before; 0
    // once a day was missed. A clock moved back shows the stored streak.
    static int StreakOn(int64_t day);
    // Day `day`'s puzzle was won. When it pays (PaysOn), the streak grows by one after the day before,
    // or starts again at one, and true is returned; otherwise nothing is stored. The caller's batch
    // holds these writes with the bonus.
    static bool RecordWin(int64_t day);
};
