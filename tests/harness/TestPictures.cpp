// Encoded with SDL_image into memory, as a server would send them.
#include "harness/TestPictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

namespace {
// Fills a surface with one opaque colour, has SDL_image write it to memory and returns just the
// bytes written. A surface that cannot be made or a failed save gives an empty string.
std::string Encode(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool png) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return {};
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    // Raw pixels plus 65536 bytes of headroom for the format's own data: a 1 by 1 picture gets
    // 65540.
    std::vector<char> buffer(size_t(w) * h * 4 + 65536);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    const int rc = png ? IMG_SavePNG_RW(s, rw, 0) : IMG_SaveJPG_RW(s, rw, 0, 95);
    // The write position is the encoded length, so it is read before the stream closes.
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return rc == 0 && size > 0 ? std::string(buffer.data(), size_t(size)) : std::string();
}
}  // namespace

namespace testpictures {
std::string Png(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    return Encode(w, h, r, g, b, true);
}
std::string Jpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    return Encode(w, h, r, g, b, false);
}
}  // namespace testpictures
