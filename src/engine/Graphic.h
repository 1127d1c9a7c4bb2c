// Graphic: the base of everything a canvas draws (Image, Text). It carries the colour, whether the
// pointer can hit it, and the tint the controls lay over it (pressed, disabled, a toggle's mark).
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/Tween.h"

class DrawList;

class Graphic : public Component {
public:
    Color color = Color::White();
    // False: the pointer passes through this graphic (it neither takes presses nor counts as UI).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

    // Appends this graphic's triangles. `toScreen` maps local (pivot-origin, y up) space to screen pixels,
    // `rect` is the graphic's own rectangle in that space, `alpha` the CanvasGroup opacity above it.
    virtual void Populate(DrawList& list, const Affine2& toScreen, const Rect& rect, float alpha) = 0;
    // Whether a point in local space hits this graphic (default: inside the rectangle).
    virtual bool HitLocal(Vec2 local, const Rect& rect) const { return rect.Contains(local); }

    // Tint laid over `color` by a control's transition (pressed, disabled), multiplied at draw time.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    // Extra opacity set by a toggle for its on-mark (0 hides, 1 shows); raycasts ignore it.
    float markAlpha() const { return markAlpha_; }
    void SetMarkAlpha(float a) { markAlpha_ = a; }
    // The colour the vertices get: color x tint x mark x group alpha.
    Color DrawColor(float groupAlpha) const;

    static Tweener DOColor(Graphic* graphic, Color target, float duration);
    static Tweener DOFade(Graphic* graphic, float alpha, float duration);

private:
    Color tint_ = Color::White();
    float markAlpha_ = 1.0f;
};
