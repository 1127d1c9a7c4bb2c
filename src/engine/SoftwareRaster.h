// SoftwareRaster: the engine's own CPU rasteriser for a frame's DrawList, used wherever the frame is
// drawn in software (headless pictures, a window without a graphics device). It draws straight into a
// 32-bit ARGB target at the output's own size, with premultiplied pictures, opaque pictures copied
// without blending and small stretched pictures kept scaled from one frame to the next.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Math.h"

class SoftwareRaster {
public:
    // Pixels 0xAARRGGBB, `pitch` pixels from one row to the next. Alpha of the target is not kept.
    struct Target {
        uint32_t* pixels = nullptr;
        int width = 0, height = 0, pitch = 0;
    };
    // Output pixel = logical pixel * scale + offset.
    struct Mapping {
        float scale = 1;
        Vec2 offset{0, 0};
    };
    struct Clip {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
    };
    // A texture as the rasteriser samples it; made from a Texture's pixels on first use and again when
    // they change (the Texture's `native` side while this rasteriser draws).
    // Premultiplied ARGB pixels, kept in a byte buffer so that a texture's RGBA pixels, handed over, are
    // converted where they lie: making a picture never holds two copies of it.
    class Pixels {
    public:
        uint32_t* data() { return reinterpret_cast<uint32_t*>(bytes_.data()); }
        const uint32_t* data() const { return reinterpret_cast<const uint32_t*>(bytes_.data()); }
        size_t size() const { return bytes_.size() / 4; }
        uint32_t& operator[](size_t i) { return data()[i]; }
        uint32_t operator[](size_t i) const { return data()[i]; }
        void Adopt(std::vector<uint8_t> bytes) { bytes_ = std::move(bytes); }

    private:
        std::vector<uint8_t> bytes_;
    };
    struct Picture {
        int width = 0, height = 0;
        Pixels pixels;
        bool opaque = false;           // every pixel has full alpha
        // Stretched draws kept at their drawn size (the background, water bands at rest): the key is
        // where the draw falls within its first pixel, its size and its part of the picture.
        struct Scaled {
            float key[12] = {};
            uint64_t used = 0;
            std::vector<uint32_t> pixels;
        };
        std::vector<Scaled> scaled;
        // A large stretched draw's source rows, resampled across the draw's columns.
        struct Across {
            float key[6] = {};
            std::vector<uint32_t> rows;
            std::vector<char> made;
        };
        std::unique_ptr<Across> across;
        Picture() = default;
        Picture(const Picture&) = delete;
        Picture& operator=(const Picture&) = delete;
        ~Picture();
        uint64_t version = 0;
        double drawnAt = 0;  // when its owner last drew it (the owner's clock)
        static std::unique_ptr<Picture> FromRGBA(int width, int height, const uint8_t* rgba);
        // The same from pixels handed over (width * height * 4 bytes), converted in place.
        static std::unique_ptr<Picture> FromRGBA(int width, int height, std::vector<uint8_t> rgba);
    };
    // Stretched draws of kKeepScaledArea to kKeepScaledMax pixels are kept scaled, up to kKeepScaled of
    // them and kKeepScaledPixels a picture, kKeepScaledTotal over all pictures (the least recently drawn
    // make room). Larger ones are resampled every time, a row at a time (an opaque one, the background,
    // keeps its source rows resampled across and blends rows straight into the target): keeping them
    // would hold a screenful of pixels per picture.
    static constexpr int kKeepScaledArea = 1024;
    static constexpr int kKeepScaledMax = 256 * 256;
    static constexpr size_t kKeepScaled = 16;
    static constexpr size_t kKeepScaledPixels = 128 * 1024;  // at most this many kept a picture
    static constexpr size_t kKeepScaledTotal = 256 * 1024;
    // The pixels kept scaled now, over all pictures.
    static size_t keptPixels();

    static void Fill(const Target& target, const Clip& clip, Color color);
    // `picture(texture)` returns the rasteriser's Picture* of a batch's texture (null: not drawn).
    template <class PictureOf>
    static void Draw(const Target& target, const Clip& clip, const Mapping& map, const DrawList& list,
                     PictureOf&& picture) {
        for (const DrawBatch& batch : list.batches()) {
            if (batch.vertices.empty()) continue;
            Picture* pic = nullptr;
            if (batch.texture) {
                pic = picture(batch.texture.get());
                if (!pic) continue;
            }
            DrawBatchOf(target, clip, map, batch, pic, batch.texture ? batch.texture->smooth : false);
        }
    }
    // Whether the first batch of `list` covers the whole clip with opaque pixels (a clear before it is
    // then wasted work).
    static bool CoversOpaque(const Clip& clip, const Mapping& map, const DrawBatch& first,
                             const Picture* picture);

private:
    static void DrawBatchOf(const Target& target, const Clip& clip, const Mapping& map,
                            const DrawBatch& batch, Picture* picture, bool smooth);
};
