// Image: a UI picture (a sprite's texture, stretched, aspect-fitted, nine-sliced or partly filled) or a
// plain colour rectangle, optionally with rounded anti-aliased corners. The colour tints the picture.
#pragma once
#include <memory>

#include "engine/Graphic.h"
#include "engine/Texture.h"

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    // Nine-slice margins in texture pixels.
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
    };

    // The picture; no texture draws a plain colour rectangle.
    Sprite sprite;
    Type type = Type::Simple;
    // Simple and Filled: fit the picture's aspect inside the rectangle, centred.
    bool preserveAspect = false;
    // Sliced: the margins that keep their size while the middle stretches.
    Border border;
    // Sliced: reference pixels per border texture pixel (0.5 halves the drawn margins).
    float borderScale = 1.0f;
    // Filled: the shown fraction, growing from the left (progress bars).
    float fillAmount = 1.0f;
    // Plain colour only: radius of rounded corners in reference pixels (0: square).
    float cornerRadius = 0.0f;

    void SetSprite(const Sprite& s) { sprite = s; }
    void SetTexture(std::shared_ptr<Texture> texture) { sprite.texture = std::move(texture); }
    // Sizes the rectangle to the picture's own size in pixels (1 texture pixel = 1 reference pixel).
    void SetNativeSize();

    void Populate(DrawList& list, const Affine2& toScreen, const Rect& rect, float alpha) override;

private:
    void DrawSliced(DrawList& list, const Affine2& toScreen, const Rect& rect, Color c);
    void DrawRounded(DrawList& list, const Affine2& toScreen, const Rect& rect, Color c);
};
