// Playing a level from the editor: the back key, the back button, or the win (after a moment to see
// it) go back to the editor. Lives in the editor's play scene, which has no progress store, so nothing
// the play does is kept.
#pragma once
#include <functional>

#include "engine/Component.h"

class EditorPlayReturn : public Component {
public:
    // ---- design time ----
    std::function<bool()> won;   // whether the level has been won
    std::function<void()> back;  // goes back to the editor
    float winPause = 2.0f;       // real seconds between the win and the way back

    void Back();
    void Update() override;

private:
    bool leaving_ = false;
    double wonAt_ = -1;
};
