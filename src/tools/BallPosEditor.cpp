// Editor cell: the painting rule.
#include "tools/BallPosEditor.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "shop/ThemeManager.h"
#include "tools/ColorSelection.h"

// Turns a tap into painting, repainting or clearing a cell, and tells the palette about each unit
// taken or given back so its counts match the cells. A tap that needs a unit the current colour no
// longer has changes nothing.
void BallPosEditor::_Active() {
    ColorSelection* palette = ColorSelection::instance();
    if (!palette || !palette->currentColorBtn()) return;
    const int c = palette->currentColorID();
    const int n = palette->currentColorBtn()->avaiable();
    if (active_) {
        if (colorID == c) {
            active_ = false;
            palette->UnPaint(colorID);
        } else {
            if (n == 0) return;
            palette->Paint();
            // Must follow Paint, which may just have enabled saving: returning the old colour's
            // unit can make the level incomplete again. It also needs the old colorID, which is
            // overwritten below.
            palette->UnPaint(colorID);
        }
    } else {
        if (n < 1) return;
        active_ = true;
        palette->Paint();
    }
    colorID = c;
    Show();
}

void BallPosEditor::SetColor(int id) {
    colorID = id;
    active_ = true;
    Show();
}

void BallPosEditor::Show() {
    if (!activeObj) return;
    if (const ThemeManager* theme = ThemeManager::instance()) activeObj->color = theme->ColorOf(colorID);
    activeObj->gameObject()->SetActive(active_);
}
