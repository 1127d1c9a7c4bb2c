// What the player has earned level by level beyond reaching it: the best stars of every level won
// ("stars" + the level number, 1 to 3) and the win counts behind the statistics. Everything here reads
// straight from the preference store; a value the game never writes reads as nothing earned yet.
#pragma once
#include <cstdint>

class LevelProgress {
public:
    // The best stars earned on level `level` (0 before its first win with stars).
    static int Stars(int level);
    // Keeps the better of the stored and the new stars; true when the level's stars went up.
    static bool RecordStars(int level, int stars);
    // One more win, and whether it took the fewest pours possible (the caller's batch holds both).
    static void CountWin(bool atFewest);

    struct Statistics {
        int levelsWon = 0;  // library levels behind the stored current level
        int stars = 0;      // the best stars of every level, added up
        int threeStarLevels = 0;
        int wins = 0;  // every win counted since stars began: levels, replays, daily puzzles
        int winsAtFewest = 0;
        int streakDays = 0;  // the daily puzzle's streak as it stands today
        // Wins at the fewest pours as a whole percentage of all wins (0 before the first).
        int fewestShare() const { return wins > 0 ? static_cast<int>(100LL * winsAtFewest / wins) : 0; }
    };
    // The statistics over a library of `levelCount` levels with the stored current level at
    // `currentLevel` and the daily streak `streakDays`.
    static Statistics Gather(int levelCount, int currentLevel, int streakDays);

    // The two stored win counts; a pair that cannot be true (negative, or more wins at the fewest than
    // wins) reads as a fresh start of the statistics.
    static void WinCounts(int& wins, int& atFewest);
};
