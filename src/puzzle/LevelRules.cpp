// The playability checks of a level record. A record failing them cannot be won however it is played,
// so the game passes over it and `check-levels` fails it, with the same words.
#include "puzzle/LevelRules.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

std::vector<std::string> LevelRules::Problems(const LevelData& level) {
    std::vector<std::string> problems;
    if (level.tubeCount < 0 || level.empty < 0) {
        problems.push_back("negative tube count (tube_count " + std::to_string(level.tubeCount) + ", empty " +
                           std::to_string(level.empty) + ")");
        return problems;
    }
    const int64_t tubes = static_cast<int64_t>(level.tubeCount) + level.empty;
    if (tubes < 1) {
        problems.push_back("the level has no tubes");
        return problems;
    }
    if (tubes > kMostTubes) {
        problems.push_back("the level has " + std::to_string(tubes) + " tubes, more than " +
                           std::to_string(kMostTubes));
        return problems;
    }
    std::set<std::pair<int, int>> taken;
    std::map<int, int> counts;
    for (size_t i = 0; i < level.ballDatas.size(); ++i) {
        const BallData& b = level.ballDatas[i];
        const std::string at = "ball " + std::to_string(i) + " (tube " + std::to_string(b.startPosition.x) +
                               ", slot " + std::to_string(b.startPosition.y) + ")";
        std::string wrong;
        if (b.startPosition.x < 0 || b.startPosition.x >= tubes)
            wrong = "no such tube";
        else if (b.startPosition.y < 0 || b.startPosition.y > 3)
            wrong = "no such slot";
        else if (b.colorID < 0)
            wrong = "negative colour id " + std::to_string(b.colorID);
        else if (!taken.insert({b.startPosition.x, b.startPosition.y}).second)
            wrong = "the slot already holds water";
        if (!wrong.empty()) {
            // The first misplaced unit says enough; the counts below would only repeat it.
            problems.push_back(at + ": " + wrong);
            return problems;
        }
        ++counts[b.colorID];
    }
    if (counts.empty()) problems.push_back("the level holds no water");
    for (const auto& [color, count] : counts)
        if (count != 4)
            problems.push_back("colour " + std::to_string(color) + " is used " + std::to_string(count) +
                               " times, not 4");
    return problems;
}

std::string LevelRules::Describe(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& p : problems) out += (out.empty() ? "" : "; ") + p;
    return out;
}
