// Selectable: interactability, press state and the tint/scale transitions.
#include "engine/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::StateOf(gameObject()).interactable;
}

// Only an empty targetGraphic is filled in here, so a graphic assigned beforehand is kept.
void Selectable::Awake() {
    if (targetGraphic.empty()) targetGraphic = GetComponent<Graphic>();
}

// Jumps to the goal look, so a control that comes back does not fade in from the tint and scale it
// last had.
void Selectable::OnEnable() {
    UpdateVisuals(true);
}

// The press is forgotten before the visuals are updated, because they read isPressed(). Left set,
// the flags would show the control as held down when it is enabled again.
void Selectable::OnDisable() {
    pointerDown_ = pointerInside_ = false;
    UpdateVisuals(true);
}

void Selectable::Update() {
    UpdateVisuals(false);
}

// Climbs from the object under the pointer through its parents, so a child such as a label counts
// as the control itself. Null gives false.
bool Selectable::IsOverMe(const GameObject* over) const {
    for (const GameObject* o = over; o; o = o->parent())
        if (o == gameObject()) return true;
    return false;
}

void Selectable::OnPointerDown(const PointerEvent&) {
    pointerDown_ = true;
    pointerInside_ = true;
}

// Only pointerInside_ follows the drag. Sliding off drops the pressed look, and sliding back
// restores it because pointerDown_ stays set until release.
void Selectable::OnDrag(const PointerEvent& e) {
    pointerInside_ = IsOverMe(e.over);
}

void Selectable::OnPointerUp(const PointerEvent&) {
    pointerDown_ = pointerInside_ = false;
}

void Selectable::UpdateVisuals(bool instant) {
    const bool usable = IsInteractable();
    const bool pressed = usable && isPressed();
    Color goal = !usable ? colors.disabledColor : pressed ? colors.pressedColor : colors.normalColor;
    // With no transition the goal is white, but SetTint still runs below, so a tint left from
    // before is cleared.
    if (transition == Transition::None) goal = Color::White();
    const float dt = Time::unscaledDeltaTime;
    if (instant || colors.fadeDuration <= 0) {
        currentTint_ = goal;
    } else {
        // Each channel moves at 1 / fadeDuration per second: at 0.1 s, going from 1 to 0.78 takes
        // about 0.022 s. The test above keeps a zero duration out of this division.
        const float step = dt / colors.fadeDuration;
        currentTint_ = {mathf::MoveTowards(currentTint_.r, goal.r, step),
                        mathf::MoveTowards(currentTint_.g, goal.g, step),
                        mathf::MoveTowards(currentTint_.b, goal.b, step),
                        mathf::MoveTowards(currentTint_.a, goal.a, step)};
    }
    if (Graphic* g = targetGraphic.get()) g->SetTint(currentTint_);

    const float goalScale = pressed ? pressedScale : 1.0f;
    // The speed is proportional to the press depth, so any depth takes the same time. The 0.01
    // floor keeps the scale moving home if pressedScale is set back to 1 during a press.
    if (instant)
        currentScale_ = goalScale;
    else  // about 60 ms to sink in or spring back
        currentScale_ = mathf::MoveTowards(currentScale_, goalScale,
                                           std::max(std::fabs(1.0f - pressedScale), 0.01f) * dt / 0.06f);
    if (auto* rt = GetComponent<RectTransform>()) rt->drawScale = currentScale_;
}
