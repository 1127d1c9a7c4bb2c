// The level record: how many tubes start with water, how many start empty, and every unit of water.
// Plain data; LevelFile reads and writes it, the play controller turns it into tubes.
#pragma once
#include <vector>

#include "puzzle/BallData.h"

struct LevelData {
    int tubeCount = 0;
    int empty = 0;
    std::vector<BallData> ballDatas;

    bool operator==(const LevelData&) const = default;
};
