// Graphic: colour composition and colour tweens shared by Image and Text.
#include "engine/Graphic.h"

#include "engine/GameObject.h"

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color * tint_;
    c.a *= markAlpha_ * groupAlpha;
    return c;
}

Tweener Graphic::DOColor(Graphic* graphic, Color target, float duration) {
    Handle<Graphic> h(graphic);
    return Tween::To(
        graphic, 4,
        [h] {
            const Color c = h->color;
            return TweenValue{c.r, c.g, c.b, c.a};
        },
        [h](const TweenValue& v) {
            h->color = {v[0], v[1], v[2], v[3]};
        },
        {target.r, target.g, target.b, target.a}, duration);
}

Tweener Graphic::DOFade(Graphic* graphic, float alpha, float duration) {
    Handle<Graphic> h(graphic);
    return Tween::Float(
        graphic, [h] { return h->color.a; }, [h](float v) { h->color.a = v; }, alpha, duration);
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}
