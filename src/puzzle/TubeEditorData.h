// One tube while a level is being built by the generator or the editor: its index and its four units.
// Plain data; a new tube is full of one colour.
#pragma once
#include <array>

#include "puzzle/BallEditorData.h"

struct TubeEditorData {
    int x = 0;
    std::array<BallEditorData, 4> balls;  // by slot, 0 = top

    TubeEditorData(int x_, int colorID) : x(x_) {
        for (int k = 0; k < 4; ++k) balls[k] = BallEditorData{colorID, Vector2Int{x_, k}};
    }
};
