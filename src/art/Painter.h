// Draws distance-field shapes into a PixelImage through a y-up design frame: the rectangle
// [frameMin, frameMax] of design units covers the whole picture. Used by every picture maker.
#pragma once
#include "art/PixelImage.h"
#include "art/Sdf.h"

class Painter {
public:
    Painter(PixelImage& image, Vec2 frameMin, Vec2 frameMax);

    PixelImage& image() { return image_; }
    // Limits the following drawing to the design rectangle [lo, hi] (saves time on big pictures).
    void SetBounds(Vec2 lo, Vec2 hi);
    void ClearBounds();
    float pixelsPerUnit() const { return scale_; }
    // Design point at the centre of pixel (px, py).
    Vec2 PointAt(int px, int py) const {
        return {min_.x + (px + 0.5f) * invScale_, max_.y - (py + 0.5f) * invScale_};
    }

    // Fills the shape `sdf` (distance in design units) with a colour; `feather` is the edge width in
    // pixels (1-1.5 for crisp anti-aliasing, larger for glows and soft shadows).
    template <class F>
    void Fill(F&& sdf, Color c, float feather = 1.25f) {
        Shade(
            sdf, [c](Vec2) { return c; }, feather);
    }

    // Like Fill, with the colour taken from `color(p)` inside the shape (gradients, highlights).
    template <class F, class C>
    void Shade(F&& sdf, C&& color, float feather = 1.25f) {
        for (int py = y0_; py < y1_; ++py) {
            for (int px = x0_; px < x1_; ++px) {
                const Vec2 p = PointAt(px, py);
                const float cov = Sdf::Coverage(sdf(p) * scale_, feather);
                if (cov <= 0.0f) continue;
                image_.Blend(px, py, color(p), cov);
            }
        }
    }

    // Removes alpha inside the shape (holes, cut-outs).
    template <class F>
    void Erase(F&& sdf, float strength = 1.0f, float feather = 1.25f) {
        for (int py = y0_; py < y1_; ++py) {
            for (int px = x0_; px < x1_; ++px) {
                const float cov = Sdf::Coverage(sdf(PointAt(px, py)) * scale_, feather);
                if (cov > 0.0f) image_.Erase(px, py, cov * strength);
            }
        }
    }

    // Soft drop shadow of a shape: alpha fades over `blur` design units around the shape grown by `spread`.
    template <class F>
    void Shadow(F&& sdf, Color c, float blur, float spread = 0.0f) {
        for (int py = y0_; py < y1_; ++py) {
            for (int px = x0_; px < x1_; ++px) {
                const float d = sdf(PointAt(px, py)) - spread;
                const float a = 1.0f - Sdf::SmoothStep(-blur, blur, d);
                if (a > 0.0f) image_.Blend(px, py, c, a);
            }
        }
    }

private:
    PixelImage& image_;
    Vec2 min_, max_;
    float scale_, invScale_;
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;  // pixel rectangle the loops visit
};
