// One colour tube on the editor's screen: its slot cells, top slot first.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "puzzle/BallData.h"

class BallPosEditor;

class TubeEditor : public Component {
public:
    // ---- design time: the cells in slot order (0 = top) ----
    std::vector<BallPosEditor*> ballPosEditors;

    // Cell k gets the position (x, k).
    void SetData(int x);
    // Cell pos.y shows `colorID` and gets the position `pos`; false when the tube has no such cell.
    bool SetExistColor(int colorID, Vector2Int pos);
    void SetFinishData(int x, int colorID);
};
