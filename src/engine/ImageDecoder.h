// Turns downloaded picture bytes (PNG, JPEG, ...) into a texture's pixels, within a size bound.
#pragma once
#include <cstdint>
#include <span>
#include <string>

class Texture;

class ImageDecoder {
public:
    // Pictures wider or taller than this are refused: nobody shows a promotion that large, and a tiny
    // download must not turn into gigabytes of pixels.
    static constexpr int kMaxSide = 4096;

    // Decodes `bytes` into `target` (which takes the picture's size). On failure `target` is left as
    // it was, `error` (when given) says why, and the result is false.
    static bool DecodeInto(Texture& target, std::span<const uint8_t> bytes, std::string* error = nullptr);
};
