// Draws distance-field shapes into a PixelImage through a y-up design frame: the rectangle
// [frameMin, frameMax] of design units covers the whole picture. Used by every picture maker.
#pragma once
#include <algorithm>
#include <cmath>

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

    // Shapes are distance functions that never change faster than the distance itself (true distances
    // and their unions, intersections, differences and roundings), so the painter visits the picture in
    // tiles and evaluates a shape only in the tiles that its edge or its inside reaches: a tile whose
    // centre is farther from the shape than the tile's half diagonal is skipped whole, and one that lies
    // deep inside is filled without asking the shape again. The pixels come out exactly as if every one
    // had been evaluated. `tileSkipping` off visits every pixel (tests compare the two).
    static inline bool tileSkipping = true;
    // For shapes whose value changes faster than the distance to their edge (stars, squashed norms):
    // while on, every pixel of the bounds is evaluated. Keep such shapes inside SetBounds.
    void SetEveryPixel(bool on) { everyPixel_ = on; }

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
        // Coverage is 0 at or beyond half the feather outside the edge and 1 at or beyond half inside it.
        const float reach = 0.5f * feather * invScale_;
        ForTiles(sdf, reach, reach, [&](int px, int py, bool inside) {
            const Vec2 p = PointAt(px, py);
            const float cov = inside ? 1.0f : Sdf::Coverage(sdf(p) * scale_, feather);
            if (cov <= 0.0f) return;
            image_.Blend(px, py, color(p), cov);
        });
    }

    // Removes alpha inside the shape (holes, cut-outs).
    template <class F>
    void Erase(F&& sdf, float strength = 1.0f, float feather = 1.25f) {
        const float reach = 0.5f * feather * invScale_;
        ForTiles(sdf, reach, reach, [&](int px, int py, bool inside) {
            const float cov = inside ? 1.0f : Sdf::Coverage(sdf(PointAt(px, py)) * scale_, feather);
            if (cov > 0.0f) image_.Erase(px, py, cov * strength);
        });
    }

    // Soft drop shadow of a shape: alpha fades over `blur` design units around the shape grown by `spread`.
    template <class F>
    void Shadow(F&& sdf, Color c, float blur, float spread = 0.0f) {
        auto grown = [&](Vec2 p) { return sdf(p) - spread; };
        ForTiles(grown, std::fabs(blur), -1.0f, [&](int px, int py, bool) {
            const float d = grown(PointAt(px, py));
            const float a = 1.0f - Sdf::SmoothStep(-blur, blur, d);
            if (a > 0.0f) image_.Blend(px, py, c, a);
        });
    }

private:
    PixelImage& image_;
    Vec2 min_, max_;
    float scale_, invScale_;
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;  // pixel rectangle the loops visit

    bool everyPixel_ = false;
    static constexpr int kTile = 16;

    // Calls `visit(px, py, inside)` for every pixel of the bounds that may be touched: pixels of tiles
    // that lie `outside` design units or more beyond the shape are left out; `inside` is true for the
    // pixels of tiles that lie `insideDepth` or more inside it (a negative depth: never).
    template <class F, class V>
    void ForTiles(F& sdf, float outside, float insideDepth, V&& visit) {
        if (!tileSkipping || everyPixel_) {
            for (int py = y0_; py < y1_; ++py)
                for (int px = x0_; px < x1_; ++px) visit(px, py, false);
            return;
        }
        for (int ty = y0_; ty < y1_; ty += kTile) {
            const int ty1 = std::min(ty + kTile, y1_);
            for (int tx = x0_; tx < x1_; tx += kTile) {
                const int tx1 = std::min(tx + kTile, x1_);
                // The tile's centre and half diagonal, with a pixel to spare for rounding.
                const Vec2 centre{min_.x + 0.5f * (tx + tx1) * invScale_,
                                  max_.y - 0.5f * (ty + ty1) * invScale_};
                const float half =
                    0.5f * std::sqrt(static_cast<float>((tx1 - tx) * (tx1 - tx) + (ty1 - ty) * (ty1 - ty)));
                const float radius = (half + 1.0f) * invScale_;
                const float d = sdf(centre);
                if (d - radius >= outside) continue;
                const bool inside = insideDepth >= 0.0f && d + radius <= -insideDepth;
                for (int py = ty; py < ty1; ++py)
                    for (int px = tx; px < tx1; ++px) visit(px, py, inside);
            }
        }
    }
};
