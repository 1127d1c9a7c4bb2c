// Graphic: colour composition and colour tweens shared by Image and Text.
#include "engine/Graphic.h"

#include "engine/GameObject.h"

// Multiplies base colour, control tint, toggle mark and group opacity into the vertex colour. The
// tweens are given the base `color` alone, so a fade keeps the tint; a null graphic yields an
// empty Tweener.
Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color * tint_;
    c.a *= markAlpha_ * groupAlpha;
    return c;
}

Tweener Graphic::DOColor(Graphic* graphic, Color target, float duration) {
    return graphic ? Tween::ColorTo(graphic, graphic->color, target, duration) : Tweener{};
}

Tweener Graphic::DOFade(Graphic* graphic, float alpha, float duration) {
    return graphic ? Tween::AlphaTo(graphic, graphic->color, alpha, duration) : Tweener{};
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}
