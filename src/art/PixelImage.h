// A picture made by the art code: straight-alpha RGBA bytes, row 0 at the top. Pure data; the scenes
// upload it as a texture. Also writes itself as a PNG so pictures can be looked at outside the game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, straight alpha

    PixelImage() = default;
    PixelImage(int w, int h, Color fill = Color::Clear());

    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    Color Get(int x, int y) const;
    void Set(int x, int y, Color c);
    // Source-over compositing of `c` with its alpha scaled by `coverage`, in straight alpha.
    void Blend(int x, int y, Color c, float coverage = 1.0f);
    // Takes alpha away (for cut-outs): alpha *= 1 - amount.
    void Erase(int x, int y, float amount);
    void Fill(Color c);
    // Draws `src` with its top-left corner at (x, y) using source-over compositing.
    void Draw(const PixelImage& src, int x, int y, float opacity = 1.0f);
    // Multiplies the colour channels of every pixel by `c` (alpha by c.a), like a sprite tint.
    PixelImage Tinted(Color c) const;
    // The picture resampled to `w` x `h` (bilinear; for enlarging small pictures smoothly).
    PixelImage Scaled(int w, int h) const;
    // Largest alpha in the picture, 0..1; a cheap check that a picture is not blank.
    float MaxAlpha() const;

    // Minimal PNG: 8-bit RGBA, deflate "stored" blocks, no compression library needed.
    std::vector<uint8_t> EncodePng() const;
    bool WritePng(const std::string& path) const;
};
