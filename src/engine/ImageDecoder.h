// Turns downloaded picture bytes (PNG or JPEG only) into RGBA pixels, within a size bound that is
// checked from the file's own header before anything is decoded. Decoding is safe on a worker thread.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Texture;

class ImageDecoder {
public:
    // Pictures wider or taller than this are refused: nobody shows a promotion that large, and a tiny
    // download must not turn into gigabytes of pixels.
    static constexpr int kMaxSide = 4096;

    enum class Format { Unknown, Png, Jpeg };
    struct Header {
        Format format = Format::Unknown;
        int width = 0, height = 0;
    };
    struct Pixels {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
    };

    // The format and size a picture's header names, without decoding it; nothing when the bytes are
    // neither a PNG nor a JPEG with a readable size.
    static std::optional<Header> ReadHeader(std::span<const uint8_t> bytes);
    // Decodes a PNG or JPEG whose header names a size within kMaxSide. Any thread. On failure nothing,
    // and `error` (when given) says why.
    static std::optional<Pixels> Decode(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Decode, then `target` takes the pixels and the size (main thread). On failure `target` is left as
    // it was and the result is false.
    static bool DecodeInto(Texture& target, std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Decodes on a worker thread and hands the result (or the reason for none) to `done` on the main
    // thread, through its queue, in a later frame. The bytes are copied.
    static void DecodeLater(std::span<const uint8_t> bytes,
                            std::function<void(std::optional<Pixels>, const std::string& error)> done);
    // Blocks until every decoding started by DecodeLater has finished and its answer is queued for the
    // main thread (tests and tools; the game never waits). False when `timeout` passed first.
    static bool WaitUntilIdle(std::chrono::milliseconds timeout);
};
