// Text: line breaking, rasterising (with optional outline and shadow) and placing the texture.
#include "engine/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/DrawList.h"
#include "engine/Font.h"
#include "engine/Utf8.h"

namespace {

// Fills `line` one UTF-8 sequence at a time and pushes it when the next would pass wrapPx. The
// unfinished tail stays in `line`, so Layout can still put the following words after it. A single
// letter wider than wrapPx gets a line of its own, because an empty `line` always accepts one.
void BreakWord(const Font& font, const std::string& word, int wrapPx, std::vector<std::string>& lines,
               std::string& line) {
    // A word wider than the line is split between letters.
    for (size_t i = 0; i < word.size();) {
        // The min keeps a sequence cut short at the end of the word from moving `i` past it.
        const size_t n = std::min(utf8::SequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
        const std::string candidate = line + word.substr(i, n);
        if (!line.empty() && font.MeasureWidth(candidate) > wrapPx) {
            lines.push_back(line);
            line = word.substr(i, n);
        } else {
            line = candidate;
        }
        i += n;
    }
}

struct Rgba {
    float r, g, b, a;
};

// Lays `c` with coverage `m` over `dst` (straight alpha).
void Over(Rgba& dst, Color c, float m) {
    // Source-over for straight alpha: colours are weighted by their alpha, then divided by the
    // resulting alpha. White at coverage 0.5 over opaque black gives sa 0.5, oa 1 and r 0.5.
    // Returning on sa <= 0 also avoids 0/0 on a pixel that is still clear.
    const float sa = c.a * m;
    if (sa <= 0) return;
    const float oa = sa + dst.a * (1 - sa);
    dst.r = (c.r * sa + dst.r * dst.a * (1 - sa)) / oa;
    dst.g = (c.g * sa + dst.g * dst.a * (1 - sa)) / oa;
    dst.b = (c.b * sa + dst.b * dst.a * (1 - sa)) / oa;
    dst.a = oa;
}

// Grows the coverage by r pixels: each covered pixel stamps a disc, and overlapping stamps keep
// the largest value, so soft glyph edges stay soft instead of adding up. Stamps are clipped at the
// picture's border, so the caller must have padded it by r.
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& m, int w, int h, int r) {
    if (r <= 0) return m;
    std::vector<uint8_t> out(m.size(), 0);
    std::vector<std::pair<int, int>> disc;
    // The bound r*r + r is close to (r + 0.5) squared, which rounds the disc out a little: r = 1
    // takes in the diagonals (2 <= 2), r = 2 leaves out only the four corners (8 > 6).
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r + r) disc.emplace_back(dx, dy);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = m[static_cast<size_t>(y) * w + x];
            if (!v) continue;
            for (auto [dx, dy] : disc) {
                const int xx = x + dx, yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                uint8_t& o = out[static_cast<size_t>(yy) * w + xx];
                if (v > o) o = v;
            }
        }
    return out;
}

// Both helpers rely on TextAnchor listing its rows top to bottom, each as left, centre, right:
// MiddleRight is 5, so 5 % 3 = 2 and 5 / 3 = 1. Reordering the enum breaks them.
int HAlign(TextAnchor a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int VAlign(TextAnchor a) {
    return static_cast<int>(a) / 3;
}  // 0 top, 1 middle, 2 bottom
}  // namespace

std::string Text::ResolvedPath() const {
    return fontPath.empty() ? Font::DefaultPath(bold) : fontPath;
}

// Splits at '\n' first, then wraps the paragraphs that are too wide. There is at least one line
// even for an empty string, and "a\n" gives two, which the height sums with size() - 1 depend on.
// A paragraph that fits keeps its spaces as typed; a wrapped one is rebuilt with single spaces
// between words.
std::vector<std::string> Text::Layout(const Font& font, const std::string& s, int wrapPx) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = s.find('\n', start);
        const std::string para = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrapPx <= 0 || font.MeasureWidth(para) <= wrapPx) {
            lines.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                const size_t sp = para.find(' ', i);
                const std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                i = sp == std::string::npos ? para.size() : sp + 1;
                if (word.empty()) continue;
                const std::string candidate = line.empty() ? word : line + " " + word;
                if (font.MeasureWidth(candidate) <= wrapPx) {
                    line = candidate;
                    continue;
                }
                // Only a line with content is closed here, so an overlong first word does not
                // leave a blank line above itself.
                if (!line.empty()) lines.push_back(line);
                line.clear();
                if (font.MeasureWidth(word) <= wrapPx)
                    line = word;
                else
                    BreakWord(font, word, wrapPx, lines, line);
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

int Text::ChoosePixelSize(const std::string& path, const Rect& rect, float scale) {
    int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    if (!bestFit) return px;
    Measure& m = fit_;
    // The search loads and measures a font per step, so its answer is reused while these inputs
    // hold. A new property that affects the fit has to be compared here too; `bold` is already
    // covered by the path.
    if (m.text == text && m.path == path && m.fontSize == fontSize && m.minFontSize == minFontSize &&
        m.width == rect.width && m.height == rect.height && m.scale == scale && m.wrap == wrap &&
        m.lineSpacing == lineSpacing)
        return m.pixelSize;
    m = {text, path, 0, 0, 0, fontSize, minFontSize, rect.width, rect.height, lineSpacing, scale, wrap};
    const int minPx = std::max(1, static_cast<int>(std::lround(std::min(minFontSize, fontSize) * scale)));
    const int wPx = static_cast<int>(rect.width * scale), hPx = static_cast<int>(rect.height * scale);
    for (; px > minPx; --px) {
        auto font = Font::Get(path, px);
        if (!font) return px;
        const auto lines = Layout(*font, text, wrap ? wPx : 0);
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, font->MeasureWidth(l));
        // The last line counts with the font's full height and those before it with the line
        // distance: three lines take two skips plus one height. Draw sizes its picture by the same
        // rule.
        const int h = static_cast<int>(std::lround(font->lineSkip() * lineSpacing)) *
                          (static_cast<int>(lines.size()) - 1) +
                      font->height();
        if (widest <= wPx && h <= hPx) break;
    }
    m.pixelSize = px;
    return px;
}

// Collects what affects the pixels into a Key and renders only when it differs from the last one.
// For plain text the colour is left out, since Populate tints a white picture; anything new that
// Draw reads must go into Key or changes to it will not show.
std::shared_ptr<Texture> Text::EnsureRendered() {
    Rect rect{0, 0, 0, 0};
    if (auto* rt = rectTransform()) rect = rt->rect();
    const float scale = Canvas::scaleFactor();
    Key k;
    k.text = text;
    k.path = ResolvedPath();
    if (!text.empty()) k.pixelSize = ChoosePixelSize(k.path, rect, scale);
    k.align = HAlign(alignment);
    k.lineSpacing = lineSpacing;
    if (wrap && !text.empty()) {
        // The small bias absorbs float error: a product of 299.995 still counts as 300 pixels
        // instead of dropping to 299.
        const int wrapPx = static_cast<int>(std::floor(rect.width * scale + 0.01f));
        // The wrap width only matters when some line would break; this keeps a growing rectangle
        // (a popping button) from re-rendering text that fits anyway.
        if (wrapPx > 0)
            if (auto font = Font::Get(k.path, k.pixelSize)) {
                // Caches the widest unwrapped line, which depends only on text, font and pixel
                // size. With a widest line of 180, rectangles of 200 and 220 pixels both leave
                // wrapPx at 0 and the key unchanged; one of 150 sets it to 150.
                Measure& m = natural_;
                if (m.text != text || m.path != k.path || m.pixelSize != k.pixelSize) {
                    m.text = text;
                    m.path = k.path;
                    m.pixelSize = k.pixelSize;
                    m.widest = 0;
                    for (const auto& l : Layout(*font, text, 0))
                        m.widest = std::max(m.widest, font->MeasureWidth(l));
                }
                if (m.widest > wrapPx) k.wrapPx = wrapPx;
            }
    }
    if (outline || shadow) {
        // The fill is baked opaque and Populate applies color.a when drawing, so fading a label
        // with effects does not change the key, while a new hue does.
        k.fill = color.WithAlpha(1);
        k.outline = outline;
        k.shadow = shadow;
        if (outline) {
            // At least one pixel, so an outline does not vanish at small canvas scales.
            k.outlinePx = std::max(1, static_cast<int>(std::lround(outlineWidth * scale)));
            k.outlineColor = outlineColor;
        }
        if (shadow) {
            k.shadowDx = static_cast<int>(std::lround(shadowOffset.x * scale));
            // An offset of -4 at scale 1.5 becomes 6 pixels down.
            k.shadowDy = static_cast<int>(std::lround(-shadowOffset.y * scale));  // screen y down
            k.shadowColor = shadowColor;
        }
    }
    if (!rendered_ || !(k == key_)) {
        key_ = k;
        rendered_ = true;
        Render(k);
    }
    // texture_ may still hold an earlier picture when the last render produced nothing; the zero
    // content width is what tells.
    return text.empty() || contentW_ == 0 ? nullptr : texture_;
}

// The sizes are cleared first so that an early return reads as "nothing to draw". An existing
// texture is refilled rather than replaced, so those who already hold it see the new text.
void Text::Render(const Key& k) {
    contentW_ = contentH_ = padL_ = padT_ = 0;
    if (k.text.empty() || !Font::Get(k.path, k.pixelSize)) return;
    ++renderCount_;
    Picture p = Draw(k);
    contentW_ = p.contentW;
    contentH_ = p.contentH;
    padL_ = p.padL;
    padT_ = p.padT;
    if (texture_)
        texture_->SetPixels(p.width, p.height, std::move(p.rgba));
    else
        texture_ = Texture::FromPixels(p.width, p.height, std::move(p.rgba), "text");
    // Drawn, the renderer holds its own copy: the texture lets its pixels go and draws them again if
    // they are ever read (a renderer that let its copy go).
    texture_->SetRemake([k] { return Draw(k).rgba; });
}

Text::Picture Text::Draw(const Key& k) {
    Picture p;
    auto font = Font::Get(k.path, k.pixelSize);
    if (k.text.empty() || !font) return p;
    const auto lines = Layout(*font, k.text, k.wrapPx);
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, font->MeasureWidth(l));
    const int skip = static_cast<int>(std::lround(font->lineSkip() * k.lineSpacing));
    // Text made only of line breaks has no width; one pixel keeps the picture from being empty.
    const int cw = std::max(1, widest);
    const int ch = skip * (static_cast<int>(lines.size()) - 1) + font->height();
    std::vector<uint8_t> mask(static_cast<size_t>(cw) * ch, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lw = font->MeasureWidth(lines[i]);
        // In a block 100 wide, a line of 61 starts at 0, 19 or 39 for left, centre and right.
        const int x = k.align == 0 ? 0 : k.align == 1 ? (cw - lw) / 2 : cw - lw;
        font->DrawLine(lines[i], mask, cw, ch, x, static_cast<int>(i) * skip);
    }
    p.contentW = cw;
    p.contentH = ch;

    std::vector<uint8_t>& rgba = p.rgba;
    int tw = cw, th = ch;
    if (!k.outline && !k.shadow) {
        // White with the coverage as alpha, so multiplying by the label's colour at draw time
        // gives the right tint.
        rgba.resize(mask.size() * 4);
        for (size_t i = 0; i < mask.size(); ++i) {
            rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = mask[i];
        }
    } else {
        // The outline needs room on all sides, the shadow only on the side it falls. With o = 3
        // and a shadow of (0, 6), left, right and top get 3 and the bottom gets 9.
        const int o = k.outlinePx;
        const int padL = o + std::max(0, -k.shadowDx), padR = o + std::max(0, k.shadowDx);
        const int padT = o + std::max(0, -k.shadowDy), padB = o + std::max(0, k.shadowDy);
        tw = cw + padL + padR;
        th = ch + padT + padB;
        std::vector<uint8_t> big(static_cast<size_t>(tw) * th, 0);
        for (int y = 0; y < ch; ++y)
            std::copy_n(mask.begin() + static_cast<size_t>(y) * cw, cw,
                        big.begin() + static_cast<size_t>(y + padT) * tw + padL);
        // The shadow is also cast from this grown shape, so outlined text throws the shadow of its
        // outline. Without an outline o is 0 and the shape is unchanged.
        const std::vector<uint8_t> grown = Dilate(big, tw, th, o);
        std::vector<Rgba> px(big.size(), Rgba{0, 0, 0, 0});
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // Painted back to front: shadow, outline, fill. The outline shape covers the
                // letters too, so it would hide them if laid after the fill.
                Rgba& d = px[static_cast<size_t>(y) * tw + x];
                if (k.shadow) {
                    // Looks back from the target to the pixel that casts on it, which may lie
                    // outside the picture.
                    const int sx = x - k.shadowDx, sy = y - k.shadowDy;
                    if (sx >= 0 && sy >= 0 && sx < tw && sy < th)
                        Over(d, k.shadowColor, grown[static_cast<size_t>(sy) * tw + sx] / 255.0f);
                }
                if (k.outline) Over(d, k.outlineColor, grown[static_cast<size_t>(y) * tw + x] / 255.0f);
                Over(d, k.fill, big[static_cast<size_t>(y) * tw + x] / 255.0f);
            }
        rgba.resize(px.size() * 4);
        for (size_t i = 0; i < px.size(); ++i) {
            // Clamped before the cast, as a colour component above 1 would otherwise wrap round in
            // the byte.
            rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(std::clamp(px[i].r, 0.0f, 1.0f) * 255));
            rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(std::clamp(px[i].g, 0.0f, 1.0f) * 255));
            rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(std::clamp(px[i].b, 0.0f, 1.0f) * 255));
            rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(px[i].a, 0.0f, 1.0f) * 255));
        }
        p.padL = padL;
        p.padT = padT;
    }
    p.width = tw;
    p.height = th;
    return p;
}

// Ignores wrap and bestFit. Measures at the real pixel size and divides by the scale, so the
// result matches what is rendered but can shift slightly between scales through rounding.
Vec2 Text::preferredSize() {
    if (text.empty()) return {0, 0};
    const float scale = Canvas::scaleFactor();
    auto font = Font::Get(ResolvedPath(), std::max(1, static_cast<int>(std::lround(fontSize * scale))));
    if (!font) return {0, 0};
    const auto lines = Layout(*font, text, 0);
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, font->MeasureWidth(l));
    const int skip = static_cast<int>(std::lround(font->lineSkip() * lineSpacing));
    const int h = skip * (static_cast<int>(lines.size()) - 1) + font->height();
    return {widest / scale, h / scale};
}

void Text::Populate(DrawList& list, const Affine2& toScreen, const Rect& rect, float alpha) {
    // Has to run first: it brings the content size and padding used below up to date.
    const std::shared_ptr<Texture> tex = EnsureRendered();
    if (!tex) return;
    // With effects the hue is already in the pixels; using `color` here would apply it twice.
    Color base = (outline || shadow) ? Color{1, 1, 1, color.a} : color;
    base = base * tint();
    base.a *= markAlpha() * alpha;
    if (base.a <= 0) return;
    const float s = Canvas::scaleFactor();
    const float cw = contentW_ / s, ch = contentH_ / s;
    const int ha = HAlign(alignment), va = VAlign(alignment);
    // Aligns the content block alone, in the rectangle's y-up space. The next step moves the quad
    // out by the padding, so switching on an outline or shadow does not move the letters.
    const float left = ha == 0 ? rect.xMin() : ha == 1 ? rect.center().x - cw * 0.5f : rect.xMax() - cw;
    const float top = va == 0 ? rect.yMax() : va == 1 ? rect.center().y + ch * 0.5f : rect.yMin() + ch;
    const float tl = left - padL_ / s, tt = top + padT_ / s;
    const float tw = tex->width() / s, th = tex->height() / s;
    Vec2 corners[4];
    // True only for a transform without rotation whose scale is exactly the canvas scale with y
    // flipped. A label inside a button scaled to 1.1 takes the other branch and is stretched
    // smoothly.
    const bool upright = std::fabs(toScreen.b) < 1e-5f && std::fabs(toScreen.c) < 1e-5f &&
                         std::fabs(toScreen.a - s) < 1e-4f && std::fabs(toScreen.d + s) < 1e-4f;
    if (upright) {
        // One texel per screen pixel, on whole pixels: the sharpest text the screen can show.
        const Vec2 p = toScreen.Apply({tl, tt});
        const Vec2 q{std::round(p.x), std::round(p.y)};
        const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
        corners[0] = q;
        corners[1] = {q.x + w, q.y};
        corners[2] = {q.x + w, q.y + h};
        corners[3] = {q.x, q.y + h};
    } else {
        // Same corner order as above, clockwise from top-left to match the texture coordinates; y
        // points up here, so the bottom is tt - th.
        corners[0] = toScreen.Apply({tl, tt});
        corners[1] = toScreen.Apply({tl + tw, tt});
        corners[2] = toScreen.Apply({tl + tw, tt - th});
        corners[3] = toScreen.Apply({tl, tt - th});
    }
    list.AddQuad(tex, corners, base, {0, 0}, {1, 1});
}
