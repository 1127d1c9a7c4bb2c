// Palette: buttons made from the template, the selection and the counts.
#include "tools/ColorSelection.h"

#include <algorithm>

#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "shop/ThemeManager.h"
#include "tools/LevelEditor.h"

// Builds the palette from the theme's colours, tracks the colour being painted and keeps the unit
// counts and the editor's save button in step. Start, the arrow keys and a new tube count select
// through SwitchOn, which leads to _SelectColor, where button and index change together. Cells
// report through Paint and UnPaint, which change a button's count first and judge the save button
// from it afterwards. The theme manager must exist before Awake runs, since without it the palette
// stays empty.
void ColorSelection::Awake() {
    selectColorBtns.clear();
    const ThemeManager* theme = ThemeManager::instance();
    const int count = theme ? static_cast<int>(theme->colors.size()) : 0;
    for (int id = 0; id < count; ++id) {
        SelectColorBtn* btn = originBtn.Instantiate(btnParent);
        if (!btn) break;
        btn->SetColor(id);
        selectColorBtns.push_back(btn);
    }
}

void ColorSelection::Start() {
    if (!selectColorBtns.empty()) SwitchOn(selectColorBtns[0]);
}

void ColorSelection::Update() {
    const bool left = Input::GetKeyDown(Key::Left), right = Input::GetKeyDown(Key::Right);
    if (!left && !right) return;
    // Not while saving, nor while the editor asks about an unsolvable level.
    const LevelEditor* editor = LevelEditor::instance();
    if (editor &&
        ((editor->canvasGroup && !CanvasGroup::StateOf(editor->canvasGroup->gameObject()).interactable) ||
         (editor->confirmPanel && editor->confirmPanel->activeSelf())))
        return;
    // The count can serve as the wrap-around length because the shown buttons are a prefix of the
    // list: TubeCountChange and SetData both show ids from 0 up to a limit.
    const int shown = static_cast<int>(
        std::count_if(selectColorBtns.begin(), selectColorBtns.end(),
                      [](const SelectColorBtn* b) { return b->gameObject()->activeSelf(); }));
    if (shown == 0) return;
    // Adding the count before the second remainder keeps the index from going negative: with 5
    // colours shown, Left from colour 0 gives (-1 + 5) % 5 = 4, and Right from 4 gives 0.
    const int next = ((currentColorID_ + (right ? 1 : -1)) % shown + shown) % shown;
    SwitchOn(selectColorBtns[next]);
}

void ColorSelection::TubeCountChange() {
    const LevelEditor* editor = LevelEditor::instance();
    const int tubeCount = editor ? editor->tubeCount() : 0;
    for (size_t a = 0; a < selectColorBtns.size(); ++a) {
        selectColorBtns[a]->Reset();
        selectColorBtns[a]->gameObject()->SetActive(static_cast<int>(a) < tubeCount);
    }
    if (!selectColorBtns.empty()) SwitchOn(selectColorBtns[0]);
    ShowCurrent();
}

void ColorSelection::_SelectColor(SelectColorBtn* colorBtn) {
    const auto it = std::find(selectColorBtns.begin(), selectColorBtns.end(), colorBtn);
    // A button outside the palette is ignored, so the current index stays a valid position in the
    // list.
    if (it == selectColorBtns.end()) return;
    currentColorBtn_ = colorBtn;
    currentColorID_ = static_cast<int>(it - selectColorBtns.begin());
    ShowCurrent();
}

// Takes a unit by colour id, whatever colour is selected. Unlike Paint it leaves the save button
// as it is.
void ColorSelection::UsedColor(int colorID) {
    for (SelectColorBtn* btn : selectColorBtns)
        if (btn->colorID == colorID) btn->Use(true);
    ShowCurrent();
}

void ColorSelection::Paint() {
    if (currentColorBtn_) currentColorBtn_->Use(true);
    CheckFinishPaint();
    ShowCurrent();
}

void ColorSelection::UnPaint(int colorID) {
    const auto it = std::find_if(selectColorBtns.begin(), selectColorBtns.end(),
                                 [colorID](const SelectColorBtn* b) { return b->colorID == colorID; });
    if (it == selectColorBtns.end()) return;
    (*it)->Use(false);
    LevelEditor* editor = LevelEditor::instance();
    // With no spare tubes CheckFinishPaint allows saving at any count, so the button is switched
    // off here only when there is at least one.
    if (editor && editor->empty() >= 1 && editor->saveBtn) editor->saveBtn->interactable = false;
    ShowCurrent();
}

void ColorSelection::CheckFinishPaint() {
    LevelEditor* editor = LevelEditor::instance();
    if (!editor || !editor->saveBtn) return;
    editor->saveBtn->interactable = editor->empty() <= 0 || AllPlaced();
}

bool ColorSelection::AllPlaced() const {
    // Hidden buttons count as placed, since their colours are not offered for this tube count.
    // With no button shown the answer is true.
    return std::all_of(selectColorBtns.begin(), selectColorBtns.end(), [](const SelectColorBtn* b) {
        return !b->gameObject()->activeSelf() || b->avaiable() <= 0;
    });
}

void ColorSelection::_reset() {
    for (SelectColorBtn* btn : selectColorBtns) btn->Reset();
    if (LevelEditor* editor = LevelEditor::instance()) editor->_setTubeCount();
    ShowCurrent();
}

// Changes which colours are offered but, unlike TubeCountChange, keeps the counts and the
// selection.
void ColorSelection::SetData(int colorCount) {
    for (size_t a = 0; a < selectColorBtns.size(); ++a)
        selectColorBtns[a]->gameObject()->SetActive(static_cast<int>(a) < colorCount);
}

bool ColorSelection::CanPaint() const {
    return currentColorBtn_ && currentColorBtn_->avaiable() > 0;
}

void ColorSelection::SwitchOn(SelectColorBtn* btn) {
    if (btn->toggle) {
        btn->toggle->SetIsOn(true);
        // A toggle that was already on sends nothing, yet it is the current colour all the same.
        if (currentColorBtn_ != btn && btn->toggle->isOn()) _SelectColor(btn);
    } else {
        _SelectColor(btn);
    }
}

void ColorSelection::ShowCurrent() {
    if (!currentText || !currentColorBtn_) return;
    const int id = currentColorID_;
    // A colour past the end of the name list is shown by number: with three names, id 5 reads
    // "colour 5".
    const std::string name =
        id < static_cast<int>(colorNames.size()) ? colorNames[id] : "colour " + std::to_string(id);
    const int left = currentColorBtn_->avaiable();
    currentText->text =
        "Painting " + name + ": " + (left > 0 ? std::to_string(left) + " left" : std::string("all placed"));
}
