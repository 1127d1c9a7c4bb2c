// Entrance of a panel or element: it grows (or slides) into place on real time and fades in, each time
// it is shown, so panels pop in the same way whatever the game's speed-up is doing.
#pragma once
#include "core/CallbackEvent.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"

class CanvasGroup;

enum class AppearAnim { scale = 0, move = 1 };

class UIAppear : public Component {
public:
    // ---- design time ----
    float appearDelay = 0;
    float duration = 0.25f;
    bool fading = true;
    // Start scale (scale) or start offset from the resting position (move).
    Vec3 startValue{0.8f, 0.8f, 0.8f};
    AppearAnim anim = AppearAnim::scale;
    Ease ease = Ease::OutBack;
    // Raised when the animation starts, after the delay.
    CallbackEvent appearEvt;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // A level load stops every tween: an entrance cut off that way settles at rest at once.
    void Update() override;

    CanvasGroup* group() const { return canvasGroup; }
    Vec3 restingPosition() const { return originPos; }

private:
    void settle();
    CanvasGroup* canvasGroup = nullptr;
    bool animating_ = false;
    Vec3 originPos{};
    Tweener tweener;
};
