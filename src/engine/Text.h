// Text: a UI label drawn with SDL_ttf. The string is rendered into a texture at its on-screen pixel size
// (crisp at any screen width) and kept until the text, size, font, wrap width or effects change.
// Colour and opacity changes do not re-render unless an outline or shadow is baked in.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Texture.h"

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    std::string text;
    // Em size in reference pixels.
    float fontSize = 40.0f;
    // Quicksand Bold when true, Quicksand Medium otherwise (unless fontPath names another face).
    bool bold = false;
    std::string fontPath;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // Break lines at spaces to fit the rectangle's width (long words break between letters).
    bool wrap = true;
    // Multiplies the font's own line distance.
    float lineSpacing = 1.0f;
    // Shrinks the size (down to minFontSize) until the text fits the rectangle.
    bool bestFit = false;
    float minFontSize = 12.0f;
    // Baked effects, in reference pixels (shadow offset y up: negative drops it below).
    bool outline = false;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 3.0f;
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.35f};
    Vec2 shadowOffset{0, -4};

    void SetText(const std::string& value) { text = value; }

    // Renders now (for the current canvas scale and rectangle) if anything changed since the last render;
    // returns the texture, null while the text is empty or the font is missing.
    std::shared_ptr<Texture> EnsureRendered();
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // How many times this label rasterised its text (tests, profiling).
    int renderCount() const { return renderCount_; }
    // Size in reference pixels of the text at fontSize without wrapping (one line per '\n').
    Vec2 preferredSize();

    void Populate(DrawList& list, const Affine2& toScreen, const Rect& rect, float alpha) override;

private:
    struct Key {
        std::string text, path;
        int pixelSize = 0, wrapPx = 0, align = 0;
        float lineSpacing = 1;
        bool outline = false, shadow = false;
        int outlinePx = 0, shadowDx = 0, shadowDy = 0;
        Color fill, outlineColor, shadowColor;
        bool operator==(const Key&) const = default;
    };
    std::string ResolvedPath() const;
    // Lines of `text` broken to fit `wrapPx` (0: only at '\n').
    static std::vector<std::string> Layout(const Font& font, const std::string& text, int wrapPx);
    int ChoosePixelSize(const std::string& path, const Rect& rect, float scale);
    void Render(const Key& key);
    // The picture of `key`: its RGBA pixels, size, the content's size within it and the padding the
    // effects add. The same key always gives the same picture, so a texture can let its pixels go.
    struct Picture {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0, contentW = 0, contentH = 0, padL = 0, padT = 0;
    };
    static Picture Draw(const Key& key);

    // Remembered measurements, so an unchanged label costs no font work per frame.
    struct Measure {
        std::string text, path;
        int pixelSize = -1, wrapPx = 0, widest = 0;
        float fontSize = 0, minFontSize = 0, width = 0, height = 0, lineSpacing = 0, scale = 0;
        bool wrap = false;
    };
    Measure fit_, natural_;

    std::shared_ptr<Texture> texture_;
    Key key_;
    bool rendered_ = false;
    int renderCount_ = 0;
    // Rendered block: content size in pixels and the padding the effects add around it.
    int contentW_ = 0, contentH_ = 0;
    int padL_ = 0, padT_ = 0;
};
