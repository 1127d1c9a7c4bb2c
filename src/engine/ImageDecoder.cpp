// The header's format and size are checked here, before the picture codec (SDL_image, in the picture
// module: ImageCodec.h) is given the bytes, and the size it decodes must be the header's.
#include "engine/ImageDecoder.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/ImageCodec.h"
#include "engine/MainThread.h"
#include "engine/Texture.h"
#include "engine/services/WorkerPool.h"

namespace {

// Picture bytes pass through ReadHeader, which tries PNG and then JPEG, then the size bound, and
// only then reach the codec, so a refused picture costs no pixel memory. DecodeInto and
// DecodeLater both build on Decode: one moves the pixels into a texture, the other runs on a
// worker lane and posts the answer to the main thread. The jobs and WaitUntilIdle share one
// counter of pending work. The big-endian readers check no bounds, so their callers must first
// make sure the bytes exist.
uint32_t Be16(std::span<const uint8_t> b, size_t at) {
    return (uint32_t(b[at]) << 8) | b[at + 1];
}
// High half first: bytes 00 00 02 80 give (0 << 16) | 0x0280, which is 640.
uint32_t Be32(std::span<const uint8_t> b, size_t at) {
    return (Be16(b, at) << 16) | Be16(b, at + 2);
}

std::optional<ImageDecoder::Header> PngHeader(std::span<const uint8_t> b) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the signature (8), the chunk length (4), "IHDR" (4), the width (4) and the
    // height (4). Testing the size first keeps the compares and both Be32 reads inside the data.
    if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0 ||
        std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t w = Be32(b, 16), h = Be32(b, 20);
    // Such a value would not fit the int fields. Capped, it is still reported as a PNG, and Decode
    // refuses it for its size.
    if (w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX))
        return ImageDecoder::Header{ImageDecoder::Format::Png, INT32_MAX, INT32_MAX};
    return ImageDecoder::Header{ImageDecoder::Format::Png, int(w), int(h)};
}

// Walks the JPEG's markers to the first start-of-frame, which holds the size. Every segment length is
// checked against the bytes there are.
std::optional<ImageDecoder::Header> JpegHeader(std::span<const uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    // Each pass starts where a marker's 0xFF should be and needs four bytes: the marker and its
    // length.
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const uint8_t marker = b[at + 1];
        // Stepping one byte, not two, lets the second 0xFF begin the real marker.
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or data before any frame
        const size_t length = Be16(b, at + 2);
        // The length counts its own two bytes but not the marker, so a segment ends at at + 2 +
        // length.
        if (length < 2 || at + 2 + length > b.size()) return std::nullopt;
        // C4, C8 and CC lie in the frame range but are not frame headers.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Seven bytes cover the length, the precision, the height at at + 5 and the width at
            // at + 7; height comes first.
            if (length < 7) return std::nullopt;
            return ImageDecoder::Header{ImageDecoder::Format::Jpeg, int(Be16(b, at + 7)),
                                        int(Be16(b, at + 5))};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// Decodings posted and not yet finished, for WaitUntilIdle.
struct Idle {
    std::mutex mutex;
    std::condition_variable changed;
    size_t pending = 0;
};
Idle& I() {
    static Idle idle;
    return idle;
}

// One decoding at a time on the game's shared pool. Stopped when the program ends, before the state it
// uses: a decoding in flight finishes, queued ones are dropped.
WorkerPool::Lane& Decoders() {
    // Statics are destroyed in reverse order of construction, so creating the counter first makes
    // it outlive the lane.
    I();
    static WorkerPool::Lane lane(WorkerPool::Shared(), WorkerPool::Priority::Normal);
    return lane;
}

}  // namespace

std::optional<ImageDecoder::Header> ImageDecoder::ReadHeader(std::span<const uint8_t> bytes) {
    if (auto png = PngHeader(bytes)) return png;
    return JpegHeader(bytes);
}

std::optional<ImageDecoder::Pixels> ImageDecoder::Decode(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<Pixels> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no picture data");
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("picture data too large");
    const std::optional<Header> header = ReadHeader(bytes);
    if (!header) return fail("not a PNG or JPEG picture");
    // A JPEG may name a height of 0, refused here. A side of 4096 passes and 4097 does not, so the
    // pixels take at most 4096 x 4096 x 4 bytes, 64 MiB.
    if (header->width <= 0 || header->height <= 0 || header->width > kMaxSide || header->height > kMaxSide)
        return fail("picture size " + std::to_string(header->width) + "x" + std::to_string(header->height) +
                    " is out of bounds");
    std::string why;
    const ImageCodec* codec = ImageCodec::Load(&why);
    if (!codec) return fail(why);
    Pixels out;
    if (!codec->decode(bytes.data(), bytes.size(), header->format == Format::Png, header->width,
                       header->height, &out.rgba, &why))
        return fail(why);
    out.width = header->width;
    out.height = header->height;
    return out;
}

bool ImageDecoder::DecodeInto(Texture& target, std::span<const uint8_t> bytes, std::string* error) {
    std::optional<Pixels> pixels = Decode(bytes, error);
    if (!pixels) return false;
    target.SetPixels(pixels->width, pixels->height, std::move(pixels->rgba));
    return true;
}

void ImageDecoder::DecodeLater(std::span<const uint8_t> bytes,
                               std::function<void(std::optional<Pixels>, const std::string&)> done) {
    {
        // Counted before posting: a quick job could otherwise lower the unsigned count below zero,
        // and a waiter could miss the job.
        std::lock_guard<std::mutex> lock(I().mutex);
        ++I().pending;
    }
    Decoders().Post(
        [data = std::vector<uint8_t>(bytes.begin(), bytes.end()), done = std::move(done)]() mutable {
            std::string error;
            std::optional<Pixels> pixels = Decode(data, &error);
            // Queued before the count drops, so an idle result means that the answers are in the
            // queue, not that `done` has run.
            MainThread::Post([pixels = std::move(pixels), error, done = std::move(done)]() mutable {
                if (done) done(std::move(pixels), error);
            });
            {
                std::lock_guard<std::mutex> lock(I().mutex);
                --I().pending;
            }
            I().changed.notify_all();
        });
}

bool ImageDecoder::WaitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(I().mutex);
    return I().changed.wait_for(lock, timeout, [] { return I().pending == 0; });
}
