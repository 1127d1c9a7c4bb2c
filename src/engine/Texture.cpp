// Texture storage; the renderer installs `releaseNative` to free its side.
#include "engine/Texture.h"

void (*Texture::releaseNative)(Texture*) = nullptr;

// The resize here and in SetPixels keeps the buffer at width * height * 4 bytes, padding a short
// one with zeros.
std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba,
                                             std::string debugName) {
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    t->pixels_.resize(static_cast<size_t>(width) * height * 4);
    t->name_ = std::move(debugName);
    return t;
}

// The maker is kept twice: make_ marks pixels still owed, remake_ lets them be dropped and made
// again.
std::shared_ptr<Texture> Texture::Deferred(int width, int height, std::function<std::vector<uint8_t>()> make,
                                           std::string debugName) {
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = width;
    t->height_ = height;
    t->remake_ = make;
    t->make_ = std::move(make);
    t->name_ = std::move(debugName);
    return t;
}

// Swapping with a temporary frees the memory, which clear() would not. A set make_ means there is
// nothing to drop.
void Texture::PixelsUploaded() {
    if (!remake_ || make_) return;
    std::vector<uint8_t>().swap(pixels_);
    make_ = remake_;
}

std::vector<uint8_t> Texture::HandOverPixels() {
    if (make_) MakePixels();
    if (!remake_) return pixels_;
    std::vector<uint8_t> out;
    out.swap(pixels_);
    make_ = remake_;
    return out;
}

// make_ is reset explicitly, since a moved-from std::function has no guaranteed state and
// pixelsMade() tests it.
void Texture::MakePixels() const {
    auto make = std::move(make_);
    make_ = nullptr;
    pixels_ = make ? make() : std::vector<uint8_t>();
    // The size was promised up front; a maker that breaks it is padded or cut rather than read past.
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
}

Texture::~Texture() {
    if (native && releaseNative) releaseNative(this);
}

// Both makers describe the old picture and would bring it back, so they go. The new version number
// marks the uploaded copy as outdated.
void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    make_ = nullptr;
    remake_ = nullptr;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    pixels_.resize(static_cast<size_t>(width) * height * 4);
    ++version_;
}
