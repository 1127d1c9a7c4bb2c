// Per-level stars and win counts in the preference store.
#include "levels/LevelProgress.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/Prefs.h"
#include "levels/StarRule.h"

namespace {
constexpr const char* kWinsKey = "winsCounted";
constexpr const char* kWinsAtFewestKey = "winsAtFewest";

std::string StarsKey(int level) {
    return "stars" + std::to_string(level);
}
}  // namespace

int LevelProgress::Stars(int level) {
    if (level < 0) return 0;
    const int stored = Prefs::GetInt(StarsKey(level), 0);
    return stored >= 1 && stored <= StarRule::kMostStars ? stored : 0;
}

bool LevelProgress::RecordStars(int level, int stars) {
    if (level < 0 || stars < 1) return false;
    stars = std::min(stars, StarRule::kMostStars);
    if (stars <= Stars(level)) return false;
    Prefs::SetInt(StarsKey(level), stars);
    return true;
}

void LevelProgress::WinCounts(int& wins, int& atFewest) {
    wins = Prefs::GetInt(kWinsKey, 0);
    atFewest = Prefs::GetInt(kWinsAtFewestKey, 0);
    if (wins < 0 || atFewest < 0 || atFewest > wins) wins = atFewest = 0;
}

void LevelProgress::CountWin(bool atFewest) {
    int wins = 0, fewest = 0;
    WinCounts(wins, fewest);
    if (wins == INT_MAX) return;  // counted as far as an int goes
    Prefs::SetInt(kWinsKey, wins + 1);
    Prefs::SetInt(kWinsAtFewestKey, fewest + (atFewest ? 1 : 0));
}

LevelProgress::Statistics LevelProgress::Gather(int levelCount, int currentLevel, int streakDays) {
    Statistics s;
    s.levelsWon = std::clamp(currentLevel, 0, std::max(0, levelCount));
    // Stars are earned only on levels won, so the levels behind the current one are all there is to add.
    for (int level = 0; level < s.levelsWon; ++level) {
        const int stars = Stars(level);
        s.stars += stars;
        if (stars == StarRule::kMostStars) ++s.threeStarLevels;
    }
    WinCounts(s.wins, s.winsAtFewest);
    s.streakDays = std::max(0, streakDays);
    return s;
}
