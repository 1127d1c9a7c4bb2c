// One unit of water while a level is being built by the generator or the editor.
// Plain data; GetJData gives the unit as it is written into a level file.
#pragma once
#include "puzzle/BallData.h"

struct BallEditorData {
    int colorID = 0;
    Vector2Int pos;

    // The unit's ball entry of the level file ("color_id", "pos_x", "pos_y").
    BallData GetJData() const { return BallData{colorID, pos}; }
};
