// The design frame and drawing bounds of a Painter; the drawing loops live in the header so the
// shape lambdas inline.
#include "art/Painter.h"

Painter::Painter(PixelImage& image, Vec2 frameMin, Vec2 frameMax)
    : image_(image), min_(frameMin), max_(frameMax) {
    const float w = std::max(1e-6f, frameMax.x - frameMin.x);
    scale_ = image.width / w;
    invScale_ = 1.0f / scale_;
    ClearBounds();
}

void Painter::SetBounds(Vec2 lo, Vec2 hi) {
    x0_ = std::clamp(static_cast<int>(std::floor((lo.x - min_.x) * scale_)) - 1, 0, image_.width);
    x1_ = std::clamp(static_cast<int>(std::ceil((hi.x - min_.x) * scale_)) + 1, 0, image_.width);
    y0_ = std::clamp(static_cast<int>(std::floor((max_.y - hi.y) * scale_)) - 1, 0, image_.height);
    y1_ = std::clamp(static_cast<int>(std::ceil((max_.y - lo.y) * scale_)) + 1, 0, image_.height);
}

void Painter::ClearBounds() {
    x0_ = 0;
    y0_ = 0;
    x1_ = image_.width;
    y1_ = image_.height;
}
