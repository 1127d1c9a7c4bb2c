// One recorded pour, enough to undo it: the colour moved, the giver's emptied slots and the receiver's
// filled slots as (tube id, slot) pairs, in the same order. Plain data, made by Board::Pour.
#pragma once
#include <vector>

#include "puzzle/BallData.h"

struct History {
    int colorID = -1;
    std::vector<Vector2Int> giver;
    std::vector<Vector2Int> receiver;

    bool operator==(const History&) const = default;
};
