// SpriteRenderer: draws a sprite (or a plain colour quad when it has no texture) at a world size and
// pivot, tinted, at `sortingOrder`. With a mask the quad is clipped on the CPU to the mask's polygon;
// `featherEdges` smooths the outline with a thin fading ring (only along the mask's border when masked,
// so neighbouring water bands never get a seam between them).
#pragma once
#include "engine/Component.h"
#include "engine/DrawList.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SpriteMask.h"
#include "engine/Texture.h"
#include "engine/Tween.h"

class SpriteRenderer : public Component {
public:
    Sprite sprite;                 // empty texture: a solid quad of `color`
    Vec2 size{1, 1};               // world units
    Vec2 pivot{0.5f, 0.5f};        // 0..1 of the size, y up: (0.5, 1) hangs the sprite from its top edge
    Color color = Color::White();  // tint, straight alpha
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;
    // The part of the texture spread over the quad (0..1, v down from the picture's top row), so that
    // neighbouring sprites can share one picture between them without a seam.
    Vec2 uvMin{0, 0}, uvMax{1, 1};
    Handle<SpriteMask> mask;    // set: drawn only inside the mask (nothing while the mask is unavailable)
    bool featherEdges = false;  // thin fading ring on the outer outline
    // Drawn larger, keeping its shape, wherever it would leave part of the whole output uncovered (the
    // sides of a landscape window around the portrait game): for a background. Unmasked sprites only.
    bool coverScreen = false;
    float featherWidth = 1.0f;  // screen pixels

    // Takes `s` with its natural size (texture pixels / pixelsPerUnit) and its pivot.
    void SetSprite(const Sprite& s);

    // The drawn quad in world space: bottom-left, bottom-right, top-right, top-left.
    void WorldCorners(Vec2 out[4]) const;
    // Appends this sprite as seen through `worldToScreen` (see Camera::WorldToScreenMatrix).
    void Draw(DrawList& list, const Affine2& worldToScreen) const;

    // Tweens of the drawn size, the tint and the tint's alpha; they end silently with the renderer.
    static Tweener DOSize(SpriteRenderer* renderer, Vec2 target, float duration);
    static Tweener DOColor(SpriteRenderer* renderer, Color target, float duration);
    static Tweener DOFade(SpriteRenderer* renderer, float alpha, float duration);
};
