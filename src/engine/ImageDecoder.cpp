// SDL_image reads the picture from memory; the pixels are converted to straight-alpha RGBA rows.
#include "engine/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

#include "engine/Texture.h"

namespace {
// A PNG names its size in its header: refuse an oversized one before decoding allocates it.
bool PngHeaderTooLarge(std::span<const uint8_t> b) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Width and height sit at bytes 16 and 20, so 24 bytes are needed to read them. Shorter data
    // and other formats return false and are left to the decoder and the size check after it.
    if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0) return false;
    auto be32 = [&](size_t at) {
        // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more reads
        // as a huge size, not a negative one that would pass the comparison.
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    };
    return be32(16) > uint32_t(ImageDecoder::kMaxSide) || be32(20) > uint32_t(ImageDecoder::kMaxSide);
}
}  // namespace

bool ImageDecoder::DecodeInto(Texture& target, std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.empty()) return fail("no picture data");
    // The length is passed on as an int below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("picture data too large");
    if (PngHeaderTooLarge(bytes)) return fail("picture size is out of bounds");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    // The 1 hands `rw` over to be closed by this call, on failure too.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return fail(std::string("not a picture: ") + IMG_GetError());
    // Catches oversized pictures in formats the header check does not read.
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxSide || loaded->h > kMaxSide) {
        const std::string size = std::to_string(loaded->w) + "x" + std::to_string(loaded->h);
        SDL_FreeSurface(loaded);
        return fail("picture size " + size + " is out of bounds");
    }
    // RGBA32 means bytes in R, G, B, A order on either endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(SDL_GetError());
    const int w = rgba->w, h = rgba->h;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    SDL_LockSurface(rgba);
    // Surface rows may be padded to `pitch`, so each is copied alone into the tightly packed
    // buffer.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // The first touch of `target`, after the last step that can report failure.
    target.SetPixels(w, h, std::move(pixels));
    return true;
}
