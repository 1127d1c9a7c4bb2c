// What makes a level record playable at all, checked in this one place for the game's library load,
// the play controller's level build, the solver's board reading and `check-levels`: a tube count a
// board can be built with, every unit in a tube and slot that exist and no slot twice, four units of
// every colour, and some water to pour.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/LevelData.h"

class LevelRules {
public:
    // Far above any board the layout is made for (16 tubes); beyond it a record is taken as damaged.
    static constexpr int kMostTubes = 64;

    // How a record lays out as a board, unit by unit: what a builder may place and what it must leave.
    struct Layout {
        int64_t tubesAsked = 0;  // tube_count + empty, summed wide so a damaged record cannot wrap round
        int tubes = 0;           // the tubes a board is built with: tubesAsked kept within 0..kMostTubes
        // Per unit, in record order: why it has no slot of its own ("no such tube", "no such slot",
        // "negative colour id -2", "the slot already holds water"), empty when it has one. Of two
        // units naming one slot the first keeps it.
        std::vector<std::string> unitProblems;
    };
    static Layout LayOut(const LevelData& level);

    // Every reason the record cannot be laid out as a board as it stands (tube counts, a unit without
    // a slot of its own), one phrase each without the level's name; empty when it can. Boards that
    // cannot be won may still be laid out: a tube of three units is a board, not a level.
    static std::vector<std::string> PlacementProblems(const LevelData& level);
    // Every reason the record cannot be played: its placement problems, else colours not used four
    // times and a level without water; empty when it can be played.
    static std::vector<std::string> Problems(const LevelData& level);
    // The phrases joined with "; ".
    static std::string Describe(const std::vector<std::string>& problems);
    // "ball 3 (tube 7, slot 0)": how the phrases name a unit.
    static std::string UnitName(const LevelData& level, size_t unit);
};
