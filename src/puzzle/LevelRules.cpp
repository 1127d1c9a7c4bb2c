// The playability checks of a level record. A record failing them cannot be won however it is played,
// so the game passes over it and `check-levels` fails it, with the same words.
#include "puzzle/LevelRules.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

// Gives one entry per unit, in the order of `ballDatas`, empty when the unit is well placed.
// `tubesAsked` keeps the unclamped sum for messages, added in 64 bits so two large counts cannot
// overflow.
LevelRules::Layout LevelRules::LayOut(const LevelData& level) {
    Layout layout;
    layout.tubesAsked = static_cast<int64_t>(level.tubeCount) + level.empty;
    layout.tubes = static_cast<int>(std::clamp<int64_t>(layout.tubesAsked, 0, kMostTubes));
    std::set<std::pair<int, int>> taken;
    layout.unitProblems.reserve(level.ballDatas.size());
    for (const BallData& b : level.ballDatas) {
        std::string wrong;
        // With 3 filled and 2 empty tubes, x may be 0 to 4. The slot is claimed last, so a unit
        // refused for another reason never occupies it, and of two units in one slot the later is
        // reported.
        if (b.startPosition.x < 0 || b.startPosition.x >= layout.tubes)
            wrong = "no such tube";
        else if (b.startPosition.y < 0 || b.startPosition.y > 3)
            wrong = "no such slot";
        else if (b.colorID < 0)
            wrong = "negative colour id " + std::to_string(b.colorID);
        else if (!taken.insert({b.startPosition.x, b.startPosition.y}).second)
            wrong = "the slot already holds water";
        layout.unitProblems.push_back(std::move(wrong));
    }
    return layout;
}

// `unit` must be a valid index. It counts from 0, as the messages of LevelFile::Parse do.
std::string LevelRules::UnitName(const LevelData& level, size_t unit) {
    const BallData& b = level.ballDatas[unit];
    return "ball " + std::to_string(unit) + " (tube " + std::to_string(b.startPosition.x) + ", slot " +
           std::to_string(b.startPosition.y) + ")";
}

std::vector<std::string> LevelRules::PlacementProblems(const LevelData& level) {
    std::vector<std::string> problems;
    // Each count is tested before the sum, because -1 and 3 would add up to a plausible 2 tubes.
    if (level.tubeCount < 0 || level.empty < 0) {
        problems.push_back("negative tube count (tube_count " + std::to_string(level.tubeCount) + ", empty " +
                           std::to_string(level.empty) + ")");
        return problems;
    }
    const Layout layout = LayOut(level);
    if (layout.tubesAsked < 1) {
        problems.push_back("the level has no tubes");
        return problems;
    }
    // Tested before the units: LayOut clamps the tube count, so units in tubes past the limit
    // would otherwise be reported as having no tube.
    if (layout.tubesAsked > kMostTubes) {
        problems.push_back("the level has " + std::to_string(layout.tubesAsked) + " tubes, more than " +
                           std::to_string(kMostTubes));
        return problems;
    }
    for (size_t i = 0; i < layout.unitProblems.size(); ++i)
        if (!layout.unitProblems[i].empty()) {
            // The first misplaced unit says enough; the counts would only repeat it.
            problems.push_back(UnitName(level, i) + ": " + layout.unitProblems[i]);
            break;
        }
    return problems;
}

std::vector<std::string> LevelRules::Problems(const LevelData& level) {
    std::vector<std::string> problems = PlacementProblems(level);
    // Colours are counted only once every unit is well placed, so a misplaced unit does not also
    // cause a wrong count.
    if (!problems.empty()) return problems;
    std::map<int, int> counts;
    for (const BallData& b : level.ballDatas) ++counts[b.colorID];
    if (counts.empty()) problems.push_back("the level holds no water");
    // The map is sorted, so messages come in rising colour id. Eight units of one colour are
    // refused as well as three.
    for (const auto& [color, count] : counts)
        if (count != 4)
            problems.push_back("colour " + std::to_string(color) + " is used " + std::to_string(count) +
                               " times, not 4");
    return problems;
}

// Joins the messages with "; " and gives an empty string when there are none.
std::string LevelRules::Describe(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& p : problems) out += (out.empty() ? "" : "; ") + p;
    return out;
}
