// Editor tube: positions and colours of its cells.
#include "tools/TubeEditor.h"

#include "tools/BallPosEditor.h"

// Rewrites positions only; the cells keep their colours.
void TubeEditor::SetData(int x) {
    for (size_t k = 0; k < ballPosEditors.size(); ++k) ballPosEditors[k]->pos = {x, static_cast<int>(k)};
}

bool TubeEditor::SetExistColor(int colorID, Vector2Int pos) {
    // pos.y picks the cell: with four cells, 3 is the last valid value and 4 returns false. pos.x
    // is stored unchecked.
    if (pos.y < 0 || pos.y >= static_cast<int>(ballPosEditors.size())) return false;
    BallPosEditor* cell = ballPosEditors[pos.y];
    cell->SetColor(colorID);
    cell->pos = pos;
    return true;
}

// Gives the whole tube one colour.
void TubeEditor::SetFinishData(int x, int colorID) {
    for (size_t k = 0; k < ballPosEditors.size(); ++k) {
        ballPosEditors[k]->pos = {x, static_cast<int>(k)};
        ballPosEditors[k]->SetColor(colorID);
    }
}
