// Texture: a picture kept on the CPU (straight-alpha RGBA, row 0 at the top) and uploaded to the
// renderer on first use. Pictures come from the art layer, text rendering or decoded video frames.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Texture {
public:
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba,
                                               std::string debugName = {});
    // A texture of known size whose pixels are made the first time anything reads them (the renderer's
    // first upload): a picture that may never be shown costs nothing until it is. `make` returns
    // width * height * 4 bytes; it runs on the thread that first reads the pixels.
    static std::shared_ptr<Texture> Deferred(int width, int height,
                                             std::function<std::vector<uint8_t>()> make,
                                             std::string debugName = {});
    ~Texture();

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const {
        if (make_) MakePixels();
        return pixels_;
    }
    // Whether the pixels are held now (a deferred texture that was never read has none, nor one whose
    // pixels were let go after their upload).
    bool pixelsMade() const { return !make_; }
    // Pixels that can be made again: once the renderer holds its own copy, the texture lets them go and
    // makes them again with `remake` if anything reads them later (a new renderer, a read-back).
    void SetRemake(std::function<std::vector<uint8_t>()> remake) { remake_ = std::move(remake); }
    // Called by the renderer once it holds a copy of the pixels.
    void PixelsUploaded();
    // The pixels for a renderer that converts them into its own copy: a texture that would let them go
    // once uploaded (one that can make them again) hands them over, any other hands over a copy. Either
    // way the texture then stands as after PixelsUploaded.
    std::vector<uint8_t> HandOverPixels();
    const std::string& debugName() const { return name_; }
    // Replaces the pixels (same or new size); the renderer re-uploads on next use.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    // Smooth (linear) or crisp (nearest) sampling when stretched.
    bool smooth = true;

    // Renderer-side storage; only the engine's renderer touches these.
    void* native = nullptr;
    void* nativeOwner = nullptr;
    uint64_t uploadedVersion = 0;
    uint64_t version() const { return version_; }
    static void (*releaseNative)(Texture*);

private:
    Texture() = default;
    void MakePixels() const;
    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable std::function<std::vector<uint8_t>()> make_;
    std::function<std::vector<uint8_t>()> remake_;
    std::string name_;
    uint64_t version_ = 1;
};

// A sprite is a texture plus the world size it is drawn at by default and its pivot (0..1, y up).
struct Sprite {
    std::shared_ptr<Texture> texture;
    float pixelsPerUnit = 100;
    float pivotX = 0.5f, pivotY = 0.5f;
};
