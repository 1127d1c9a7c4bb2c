// The one set of level checks: what the library load, the play controller's build, the solver's board
// reading and check-levels all refuse, and in the same words.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "puzzle/LevelRules.h"
#include "puzzle/LevelSolver.h"

namespace {

// Two colour tubes, full and sorted, and one empty tube: a level that plays.
LevelData Playable() {
    LevelData level{2, 1, {}};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 4; ++s) level.ballDatas.push_back({c, {c, s}});
    return level;
}

struct Case {
    const char* what;
    LevelData level;
    const char* problem;  // a fragment of the first problem; nullptr: plays
    bool laidOut;         // whether a board can still be built from it as it stands
};

std::vector<Case> Cases() {
    LevelData twoInOneSlot = Playable();
    twoInOneSlot.ballDatas[1].startPosition = {0, 0};  // colour 0 still used four times
    LevelData swappedInOneSlot = Playable();
    swappedInOneSlot.ballDatas[7].startPosition = {0, 3};
    LevelData tooMany = Playable();
    tooMany.empty = LevelRules::kMostTubes - 1;  // 65 tubes
    LevelData mostTubes = Playable();
    mostTubes.empty = LevelRules::kMostTubes - 2;  // 64 tubes
    LevelData wraps = Playable();
    wraps.tubeCount = INT_MAX;
    wraps.empty = 2;
    LevelData noTube = Playable();
    noTube.ballDatas[0].startPosition.x = 3;
    LevelData noSlot = Playable();
    noSlot.ballDatas[0].startPosition.y = 4;
    LevelData negativeColour = Playable();
    negativeColour.ballDatas[0].colorID = -2;
    LevelData three = Playable();
    three.ballDatas.pop_back();
    LevelData dry{1, 1, {}};
    return {
        {"a sorted level", Playable(), nullptr, true},
        {"64 tubes", mostTubes, nullptr, true},
        {"two units of one colour in one slot", twoInOneSlot,
         "ball 1 (tube 0, slot 0): the slot already holds water", false},
        {"two colours in one slot", swappedInOneSlot, "ball 7 (tube 0, slot 3): the slot already holds water",
         false},
        {"65 tubes", tooMany, "the level has 65 tubes, more than 64", false},
        {"a tube count that wraps round", wraps, "more than 64", false},
        {"a unit in no tube", noTube, "ball 0 (tube 3, slot 0): no such tube", false},
        {"a unit in no slot", noSlot, "no such slot", false},
        {"a negative colour", negativeColour, "negative colour id -2", false},
        {"no tubes", LevelData{0, 0, {}}, "no tubes", false},
        {"a negative count", LevelData{3, -1, {}}, "negative tube count", false},
        {"a colour three times", three, "colour 1 is used 3 times, not 4", true},
        {"no water", dry, "holds no water", true},
    };
}

TEST(LevelRules, EveryCheckOnceForEveryReader) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::string problems = LevelRules::Describe(LevelRules::Problems(c.level));
        if (!c.problem) {
            EXPECT_EQ(problems, "");
        } else {
            EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
        }
        // The solver reads a board exactly where the rules lay one out, with their words.
        LevelSolver::Board board;
        std::string error;
        EXPECT_EQ(LevelSolver::BoardFromLevel(c.level, board, &error), c.laidOut) << error;
        EXPECT_EQ(LevelRules::PlacementProblems(c.level).empty(), c.laidOut);
        if (!c.laidOut) {
            EXPECT_EQ(error, problems);
        } else {
            EXPECT_EQ(board.size(), static_cast<size_t>(c.level.tubeCount + c.level.empty));
        }
    }
}

// A builder lays out what it can: the tubes bounded to the most a board holds, every unit that has a
// slot of its own, and of two units naming one slot the first.
TEST(LevelRules, TheLayoutSaysWhatABuilderMayPlace) {
    LevelData level{2, 1, {{0, {0, 3}}, {1, {0, 3}}, {1, {5, 0}}, {1, {1, 3}}}};
    const LevelRules::Layout layout = LevelRules::LayOut(level);
    EXPECT_EQ(layout.tubesAsked, 3);
    EXPECT_EQ(layout.tubes, 3);
    EXPECT_EQ(layout.unitProblems,
              (std::vector<std::string>{"", "the slot already holds water", "no such tube", ""}));
    level.tubeCount = INT_MAX;
    EXPECT_EQ(LevelRules::LayOut(level).tubesAsked, int64_t{INT_MAX} + 1);
    EXPECT_EQ(LevelRules::LayOut(level).tubes, LevelRules::kMostTubes);
    level.tubeCount = -5;
    EXPECT_EQ(LevelRules::LayOut(level).tubes, 0);
}

}  // namespace
