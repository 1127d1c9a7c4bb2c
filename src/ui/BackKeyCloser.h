// The back key (Escape on a keyboard, the back button of a phone) closes the panel in front, as its own
// close button would: one panel a press, the topmost first.
#pragma once
#include <vector>

#include "core/CallbackEvent.h"
#include "engine/Component.h"

class ClosePanel;

class BackKeyCloser : public Component {
public:
    // ---- design time ----
    // The panels the key closes, the one drawn in front first.
    std::vector<ClosePanel*> panels;
    // Raised when the key was pressed with none of them open (the scene may go back a step).
    CallbackEvent nothingOpenEvt;

    // Closes the topmost open panel; false when none was open.
    bool Back();
    void Update() override;
};
