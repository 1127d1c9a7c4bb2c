// Texture storage; the renderer installs `releaseNative` to free its side.
#include "engine/Texture.h"

void (*Texture::releaseNative)(Texture*) = nullptr;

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

Texture::~Texture() {
    if (native && releaseNative) releaseNative(this);
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    pixels_.resize(static_cast<size_t>(width) * height * 4);
    ++version_;
}
