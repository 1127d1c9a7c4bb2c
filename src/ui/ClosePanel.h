// Fading exit of a panel: its groups fade together from where they stand to nothing, then the panel
// hides; shown again, it is opaque at once.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Tween.h"

class CanvasGroup;

class ClosePanel : public Component {
public:
    // ---- design time ----
    float duration = 0.2f;
    std::vector<CanvasGroup*> canvasGroups;

    // Wired to the panel's close buttons.
    void _close();

    void OnEnable() override;
    // A level load stops every tween: a fade cut off that way ends the exit at once.
    void Update() override;
    bool closing() const { return closing_; }

private:
    void setAlpha(float value);
    void finish();
    float a = 1;
    bool closing_ = false;
    Tweener tweener;
};
