// The fading exit, on game time.
#include "ui/ClosePanel.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"

void ClosePanel::OnEnable() {
    tweener.Kill();
    closing_ = false;
    setAlpha(1);
    for (CanvasGroup* g : canvasGroups)
        if (g) g->interactable = true;
}

void ClosePanel::_close() {
    // A second press while it fades changes nothing: the first fade carries on.
    if (closing_) return;
    a = (!canvasGroups.empty() && canvasGroups[0]) ? canvasGroups[0]->alpha : 1.0f;
    // A leaving panel takes no more presses (a second tap on its button would act twice).
    for (CanvasGroup* g : canvasGroups)
        if (g) g->interactable = false;
    Handle<ClosePanel> self(this);
    tweener = Tween::Float(
        this, [self] { return self ? self->a : 0.0f; },
        [self](float v) {
            if (ClosePanel* me = self.get()) me->setAlpha(v);
        },
        0.0f, duration);
    tweener.OnComplete([self] {
        if (ClosePanel* me = self.get()) me->finish();
    });
    closing_ = true;
}

void ClosePanel::Update() {
    if (closing_ && !tweener.IsActive()) finish();
}

void ClosePanel::finish() {
    closing_ = false;
    setAlpha(0);
    gameObject()->SetActive(false);
}

void ClosePanel::setAlpha(float value) {
    a = value;
    for (CanvasGroup* g : canvasGroups)
        if (g) g->alpha = value;
}
