// Small pictures of one colour as the bytes of a PNG or JPEG file, for tests of downloaded pictures.
#pragma once
#include <cstdint>
#include <string>

namespace testpictures {
std::string Png(int w, int h, uint8_t r, uint8_t g, uint8_t b);
std::string Jpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b);
}  // namespace testpictures
