// Palette button: tint, count and its label.
#include "tools/SelectColorBtn.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "shop/ThemeManager.h"

// The swatch keeps its old tint when there is no theme manager, but the id and the count change
// all the same.
void SelectColorBtn::SetColor(int id) {
    colorID = id;
    if (image)
        if (ThemeManager* theme = ThemeManager::instance()) image->color = theme->ColorOf(id);
    Reset();
}

void SelectColorBtn::Reset() {
    avaiable_ = kUnitsPerColor;
    ShowCount();
}

void SelectColorBtn::Use(bool value) {
    if (value) {
        // Returning at the limit also skips the redraw, as the label already shows this count.
        if (avaiable_ == 0) return;
        --avaiable_;
    } else {
        if (avaiable_ == kUnitsPerColor) return;
        ++avaiable_;
    }
    ShowCount();
}

void SelectColorBtn::ShowCount() {
    // Every unit placed reads as done, a check mark, rather than as a cross that looks like a fault.
    if (doneMark) doneMark->SetActive(avaiable_ <= 0);
    if (!text) return;
    if (avaiable_ <= 0) {
        text->SetText(doneMark ? std::string() : std::string(1, 'X'));
        text->color = spentColor;
    } else {
        text->text = std::to_string(avaiable_);
        text->color = countColor;
    }
}
