// One slot cell of an editor tube: shows the unit painted into it, and a tap paints or clears it with
// the palette's current colour.
#pragma once
#include "engine/Component.h"
#include "puzzle/BallData.h"

class Image;

class BallPosEditor : public Component {
public:
    // ---- design time ----
    Image* activeObj = nullptr;  // the coloured mark, shown exactly while the cell holds a unit

    Vector2Int pos;   // tube index and slot written for this cell's unit
    int colorID = 0;  // the unit's colour while the cell holds one
    bool active() const { return active_; }

    // A tap: paint, repaint or clear with the palette's current colour, as its counts allow.
    void _Active();
    void SetColor(int id);
    void SetData(Vector2Int p) { pos = p; }
    // The cell's unit as a level record entry.
    BallData GetJData() const { return {colorID, pos}; }

private:
    void Show();
    bool active_ = false;
};
