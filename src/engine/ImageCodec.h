// Picture files are read and written by SDL_image, which lives in a module of its own
// (libdecant_image.so beside the game) loaded by the first downloaded picture or screenshot: its PNG,
// JPEG, TIFF and WebP libraries are pages of every launch otherwise, and most sessions need neither.
// The browser build links the same code in. The module needs no symbol of the game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ImageCodec {
    // Decodes a PNG (`png`) or a JPEG held in memory, whose header names `width` x `height`, into
    // straight-alpha RGBA rows, top to bottom; any thread. False with `error` set when the bytes are not
    // such a picture or decode to another size.
    bool (*decode)(const uint8_t* bytes, size_t size, bool png, int width, int height,
                   std::vector<uint8_t>* rgba, std::string* error);
    // Writes RGBA rows as a PNG file at `path`. False with `error` set.
    bool (*savePng)(const uint8_t* rgba, int width, int height, const std::string* path, std::string* error);

    // The codec, loading the module on the first call (any thread); null when there is none, and
    // `error` then says why. The answer is kept for the run.
    static const ImageCodec* Load(std::string* error);
    // Tests (desktop): look for the module only in `folders` from the next Load on (empty: where the
    // game looks).
    static void LookForModuleIn(std::vector<std::string> folders);
};

// The module's one entry point: the codec's functions, which live as long as the program.
extern "C" {
using DecantImageCodecFn = const ImageCodec* (*)();
const ImageCodec* DecantImageCodec();
}
#define DECANT_IMAGE_ENTRY "DecantImageCodec"
#define DECANT_IMAGE_MODULE "libdecant_image.so"
