// One press closes one panel: a panel already fading out counts as closed, so the press goes to the one
// behind it.
#include "ui/BackKeyCloser.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "ui/ClosePanel.h"

bool BackKeyCloser::Back() {
    for (ClosePanel* panel : panels) {
        if (!panel || !panel->gameObject()->activeInHierarchy() || panel->closing()) continue;
        panel->_close();
        return true;
    }
    return false;
}

void BackKeyCloser::Update() {
    if (!Input::GetKeyDown(Key::Escape)) return;
    if (!Back()) nothingOpenEvt.Invoke();
}
