// What a player earns beyond reaching a level: the star rule, the best stars kept per level, the win
// counts behind the statistics, and the daily puzzle's date, seed, level and streak on a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "levels/DailyPuzzle.h"
#include "levels/LevelProgress.h"
#include "levels/StarRule.h"
#include "puzzle/LevelRules.h"
#include "puzzle/LevelSolver.h"

namespace {
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::DeleteAll(); }
    void TearDown() override {
        Platform::SetClockOverride({});
        Prefs::DeleteAll();
    }
    void SetDate(int year, int month, int day, int hour = 12) {
        now = {year, month, day, hour, 0, 0};
        Platform::SetClockOverride([this] { return now; });
    }
    Platform::DateTime now;
};
}  // namespace

TEST_F(ProgressTest, StarsFromThePoursAgainstTheFewest) {
    struct Case {
        int pours, fewest, stars;
    } cases[] = {
        {10, 10, 3},        {9, 10, 3},                // at (or, with a rewind's help, below) the fewest
        {11, 10, 2},        {12, 10, 2}, {13, 10, 1},  // one step out of the way and back still earns two
        {4, 3, 2},          {5, 3, 2},   {6, 3, 1},    // a short level keeps the margin of two
        {36, 30, 2},        {37, 30, 1},               // a long one grows it to a fifth of the fewest
        {48, 40, 2},        {49, 40, 1}, {25, -1, 1}, {25, 0, 1},  // fewest not known: the win earns one star
        {2147483647, 5, 1},  // an absurd count is one star, not a wrap round
    };
    for (const Case& c : cases)
        EXPECT_EQ(StarRule::ForWin(c.pours, c.fewest), c.stars) << c.pours << " pours, fewest " << c.fewest;
}

TEST_F(ProgressTest, ALevelKeepsItsBestStarsAndDamageReadsAsNone) {
    EXPECT_EQ(LevelProgress::Stars(7), 0);
    EXPECT_TRUE(LevelProgress::RecordStars(7, 1));
    EXPECT_FALSE(LevelProgress::RecordStars(7, 1)) << "the same stars again raise nothing";
    EXPECT_TRUE(LevelProgress::RecordStars(7, 3));
    EXPECT_FALSE(LevelProgress::RecordStars(7, 2)) << "a worse win never lowers the stars";
    EXPECT_EQ(LevelProgress::Stars(7), 3);
    EXPECT_EQ(Prefs::GetInt("stars7"), 3);
    EXPECT_EQ(LevelProgress::Stars(8), 0) << "other levels are untouched";
    // Values the game never writes read as no stars yet, and the next win writes good ones.
    for (int damaged : {-4, 0, 4, 2021}) {
        Prefs::SetInt("stars9", damaged);
        EXPECT_EQ(LevelProgress::Stars(9), 0) << damaged;
    }
    Prefs::SetString("stars9", "three");
    EXPECT_EQ(LevelProgress::Stars(9), 0);
    EXPECT_TRUE(LevelProgress::RecordStars(9, 2));
    EXPECT_EQ(LevelProgress::Stars(9), 2);
}

TEST_F(ProgressTest, StatisticsAddUpTheStarsAndTheShareAtTheFewest) {
    Prefs::SetInt("currentLevel", 4);
    LevelProgress::RecordStars(0, 3);
    LevelProgress::RecordStars(1, 2);
    LevelProgress::RecordStars(3, 3);
    for (bool atFewest : {true, false, true, true}) LevelProgress::CountWin(atFewest);
    LevelProgress::Statistics s = LevelProgress::Gather(10, 4, 3);
    EXPECT_EQ(s.levelsWon, 4);
    EXPECT_EQ(s.stars, 8);
    EXPECT_EQ(s.threeStarLevels, 2);
    EXPECT_EQ(s.wins, 4);
    EXPECT_EQ(s.winsAtFewest, 3);
    EXPECT_EQ(s.fewestShare(), 75);
    EXPECT_EQ(s.streakDays, 3);
    // Counts that cannot be true start the statistics afresh; the progress behind them stays.
    Prefs::SetInt("winsAtFewest", 9);
    s = LevelProgress::Gather(10, 4, 0);
    EXPECT_EQ(s.wins, 0);
    EXPECT_EQ(s.fewestShare(), 0);
    EXPECT_EQ(s.stars, 8);
    EXPECT_EQ(s.levelsWon, 4);
    LevelProgress::CountWin(true);
    s = LevelProgress::Gather(10, 4, 0);
    EXPECT_EQ(s.wins, 1);
    EXPECT_EQ(s.fewestShare(), 100);
}

TEST_F(ProgressTest, DayNumbersFollowTheCalendar) {
    struct Case {
        Platform::DateTime date;
        int64_t day;
        const char* line;
    } cases[] = {
        {{2020, 12, 12, 0, 0, 0}, 0, "Saturday 12 December"},
        {{2020, 12, 12, 23, 59, 59}, 0, "Saturday 12 December"},
        {{2020, 12, 13, 0, 0, 1}, 1, "Sunday 13 December"},
        {{2021, 1, 1, 8, 0, 0}, 20, "Friday 1 January"},
        {{2024, 2, 29, 12, 0, 0}, 1174, "Thursday 29 February"},
        {{2024, 3, 1, 12, 0, 0}, 1175, "Friday 1 March"},
        {{2027, 1, 2, 15, 0, 0}, 2212, "Saturday 2 January"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailyPuzzle::DayNumber(c.date), c.day) << c.line;
        EXPECT_EQ(DailyPuzzle::DateLine(c.day), c.line);
        const Platform::DateTime back = DailyPuzzle::DateOf(c.day);
        EXPECT_EQ(back.year, c.date.year);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
    }
    SetDate(2024, 3, 1, 23);
    EXPECT_EQ(DailyPuzzle::Today(), 1175);
    SetDate(2024, 3, 2, 0);
    EXPECT_EQ(DailyPuzzle::Today(), 1176) << "a new puzzle at local midnight";
}

// The day's puzzle comes from the date and the player's stage: the same for every player of a stage
// that day, made again alike, new every day, harder for later stages, and always one that can be won.
TEST_F(ProgressTest, TheDailyPuzzleComesFromTheDateAndTheStageAndCanBeWon) {
    struct Stage {
        int playerLevel, sameAs;  // two players of one stage
        int difficulty;
    } stages[] = {{0, 19, 17}, {20, 39, 37}, {730, 739, 737}, {2005, 2500, 2017}, {-3, 0, 17}};
    for (const Stage& s : stages) {
        EXPECT_EQ(DailyPuzzle::DifficultyLevel(s.playerLevel), s.difficulty) << s.playerLevel;
        EXPECT_EQ(DailyPuzzle::DifficultyLevel(s.sameAs), s.difficulty) << s.sameAs;
    }
    std::set<uint64_t> seeds;
    std::set<std::string> levels;
    LevelSolver solver;
    int previousColours = 0;
    for (int playerLevel : {10, 400, 1500}) {
        int colours = 0;
        for (int64_t day = 2200; day < 2207; ++day) {
            const LevelData puzzle = DailyPuzzle::Generate(day, playerLevel);
            EXPECT_EQ(puzzle, DailyPuzzle::Generate(day, playerLevel + 9))
                << "the same for every player of the stage on day " << day;
            EXPECT_TRUE(LevelRules::Problems(puzzle).empty())
                << LevelRules::Describe(LevelRules::Problems(puzzle));
            EXPECT_TRUE(solver.Solve(puzzle).solved()) << "day " << day << ", level " << playerLevel;
            seeds.insert(DailyPuzzle::Seed(day));
            std::string key = std::to_string(playerLevel) + ":";
            for (const BallData& b : puzzle.ballDatas) key += std::to_string(b.colorID);
            levels.insert(key);
            colours = std::max(colours, puzzle.tubeCount);
        }
        EXPECT_GE(colours, previousColours) << "a later stage is no smaller, level " << playerLevel;
        previousColours = colours;
    }
    EXPECT_EQ(DailyPuzzle::Generate(2200, 10), DailyPuzzle::Generate(2200, 10));
    EXPECT_EQ(seeds.size(), 7u);
    EXPECT_EQ(levels.size(), 21u) << "a new puzzle every day and every stage";
}

TEST_F(ProgressTest, TheStreakCountsConsecutiveDaysAndEachDayPaysOnce) {
    struct Step {
        int64_t day;
        bool pays;
        int streakAfter;
    } steps[] = {
        {100, true, 1},  {100, false, 1},  // a second win the same day pays nothing
        {101, true, 2},  {102, true, 3},   // consecutive days
        {99, false, 3},                    // the clock moved back: no pay, the streak kept
        {102, false, 3},                   // nor the day already won
        {105, true, 1},                    // days were missed: the streak starts again
        {106, true, 2},
    };
    EXPECT_EQ(DailyPuzzle::StreakOn(100), 0);
    EXPECT_TRUE(DailyPuzzle::PaysOn(100));
    for (const Step& s : steps) {
        EXPECT_EQ(DailyPuzzle::PaysOn(s.day), s.pays) << "day " << s.day;
        EXPECT_EQ(DailyPuzzle::RecordWin(s.day), s.pays) << "day " << s.day;
        EXPECT_EQ(DailyPuzzle::StreakOn(s.day), s.streakAfter) << "day " << s.day;
    }
    EXPECT_EQ(DailyPuzzle::StreakOn(107), 2) << "still standing the day after the last win";
    EXPECT_EQ(DailyPuzzle::StreakOn(108), 0) << "broken once a day is missed";
}

TEST_F(ProgressTest, DamagedDailyValuesStartTheStreakAfreshAndNeverStopPay) {
    Prefs::SetString("dailyLastWon", "yesterday");
    EXPECT_EQ(DailyPuzzle::LastWon(), -1);
    EXPECT_TRUE(DailyPuzzle::PaysOn(50));
    Prefs::SetInt("dailyLastWon", -7);
    EXPECT_TRUE(DailyPuzzle::PaysOn(50));
    EXPECT_EQ(DailyPuzzle::StreakOn(50), 0);
    Prefs::SetInt("dailyLastWon", 49);
    Prefs::SetInt("dailyStreak", -3);
    EXPECT_EQ(DailyPuzzle::StreakOn(50), 0);
    EXPECT_TRUE(DailyPuzzle::RecordWin(50));
    EXPECT_EQ(DailyPuzzle::StreakOn(50), 1);
}
