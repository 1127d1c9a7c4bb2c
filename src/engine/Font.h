// Font: one TrueType face at one pixel size (SDL_ttf), shared through a small cache of the faces used
// last, keyed by (path, size).
// Text renders its lines into coverage masks with it. Depends on SDL_ttf, kept out of this header.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _TTF_Font;

class Font {
public:
    // The face at `path` and `pixelSize` (em size in pixels), opened when it is not among the faces used
    // last. A face stays usable as long as it is held. A file that cannot be opened logs one warning per
    // path and yields null.
    static std::shared_ptr<Font> Get(const std::string& path, int pixelSize);
    // The game's rounded face in the packaged assets: Quicksand Bold or Medium.
    static std::string DefaultPath(bool bold);
    // Closes every cached face and SDL_ttf itself (shutdown, tests).
    static void CloseAll();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelSize() const { return pixelSize_; }
    // Distance between baselines of consecutive lines, and the height of one line box.
    int lineSkip() const;
    int height() const;
    // Advance width of one line of UTF-8 text.
    int MeasureWidth(const std::string& utf8) const;
    // Draws one line as coverage (0..255) into `mask` (width x height bytes), the line box's top-left at
    // (x, y); overlapping coverage keeps the larger value. Parts outside the mask are clipped.
    void DrawLine(const std::string& utf8, std::vector<uint8_t>& mask, int width, int height, int x,
                  int y) const;

private:
    Font(_TTF_Font* font, int pixelSize) : font_(font), pixelSize_(pixelSize) {}
    _TTF_Font* font_;
    int pixelSize_;
};
