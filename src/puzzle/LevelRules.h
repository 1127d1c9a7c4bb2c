// What makes a level record playable at all, checked in one place for the game's library load and for
// `check-levels`: a tube count a board can be built with, every unit in a tube and slot that exist
// and no slot twice, four units of every colour, and some water to pour.
#pragma once
#include <string>
#include <vector>

#include "puzzle/LevelData.h"

class LevelRules {
public:
    // Far above any board the layout is made for (16 tubes); beyond it a record is taken as damaged.
    static constexpr int kMostTubes = 64;

    // Every reason the record cannot be played, one phrase each (without the level's name); empty when
    // it can be played.
    static std::vector<std::string> Problems(const LevelData& level);
    // The phrases joined with "; ".
    static std::string Describe(const std::vector<std::string>& problems);
};
