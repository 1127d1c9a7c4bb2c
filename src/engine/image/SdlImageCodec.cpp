// SDL_image behind the picture codec (ImageCodec.h): a picture is read from memory through its PNG or
// JPEG reader only (never its sniffing of every format it knows), and the pixels become straight-alpha
// RGBA; screenshots are written as PNG.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

#include "engine/ImageCodec.h"

namespace {

// SDL_image starts its PNG and JPEG readers on first use; that start is not safe from two threads.
void StartReaders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

bool Decode(const uint8_t* bytes, size_t size, bool png, int width, int height, std::vector<uint8_t>* rgba,
            std::string* error) {
    StartReaders();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw) {
        *error = SDL_GetError();
        return false;
    }
    SDL_Surface* loaded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded) {
        *error = std::string("not a picture: ") + IMG_GetError();
        return false;
    }
    // The header was the file's word; the decoded size is what counts.
    if (loaded->w != width || loaded->h != height) {
        SDL_FreeSurface(loaded);
        *error = "the picture's size does not match its header";
        return false;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        *error = SDL_GetError();
        return false;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    rgba->resize(row * height);
    SDL_LockSurface(converted);
    for (int y = 0; y < height; ++y)
        std::memcpy(
            rgba->data() + static_cast<size_t>(y) * row,
            static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch, row);
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

bool SavePng(const uint8_t* rgba, int width, int height, const std::string* path, std::string* error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = surface && IMG_SavePNG(surface, path->c_str()) == 0;
    if (!ok) *error = SDL_GetError();
    if (surface) SDL_FreeSurface(surface);
    return ok;
}

const ImageCodec kCodec{Decode, SavePng};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ImageCodec* DecantImageCodec() {
    return &kCodec;
}
