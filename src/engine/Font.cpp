// Font: SDL_ttf faces, opened on demand and cached for the life of the process.
#include "engine/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <set>
#include <utility>

#include "engine/Log.h"
#include "engine/Platform.h"

namespace {
// One file at 24 and at 32 pixels makes two entries. The cache shares ownership, so a face stays
// open until CloseAll even when no text uses it.
std::map<std::pair<std::string, int>, std::shared_ptr<Font>>& Cache() {
    static std::map<std::pair<std::string, int>, std::shared_ptr<Font>> cache;
    return cache;
}
// Holds the font paths already reported, plus one marker for a failed SDL_ttf start. Inserting
// succeeds only the first time, which limits each warning to one.
std::set<std::string>& Warned() {
    static std::set<std::string> warned;
    return warned;
}
}  // namespace

// Failures are not cached: each later call tries to open the file again, but stays quiet about it.
std::shared_ptr<Font> Font::Get(const std::string& path, int pixelSize) {
    // Clamped before the key is built, so sizes 0 and -5 share the entry for 1.
    if (pixelSize < 1) pixelSize = 1;
    auto& cache = Cache();
    const auto key = std::make_pair(path, pixelSize);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (Warned().insert("(ttf)").second)
            Log::Warning(std::string("Text cannot be drawn: ") + TTF_GetError());
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (!f) {
        if (Warned().insert(path).second)
            Log::Warning("Font " + path + " could not be opened (" + TTF_GetError() +
                         "); texts using it stay blank. Check that the assets folder holds it.");
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<Font> font(new Font(f, pixelSize));
    cache.emplace(key, font);
    return font;
}

std::string Font::DefaultPath(bool bold) {
    return Platform::AssetsPath() + (bold ? "/Fonts/Quicksand-Bold.ttf" : "/Fonts/Quicksand-Medium.ttf");
}

void Font::CloseAll() {
    // Must come before TTF_Quit: dropping the last reference runs ~Font, which closes the face
    // only while SDL_ttf is still running.
    Cache().clear();
    Warned().clear();
    if (TTF_WasInit()) TTF_Quit();
}

Font::~Font() {
    // A font that a caller keeps beyond CloseAll finds SDL_ttf shut down and skips the close call.
    if (font_ && TTF_WasInit()) TTF_CloseFont(font_);
}

int Font::lineSkip() const {
    return TTF_FontLineSkip(font_);
}
int Font::height() const {
    return TTF_FontHeight(font_);
}

int Font::MeasureWidth(const std::string& utf8) const {
    if (utf8.empty()) return 0;
    int w = 0, h = 0;
    // A failed measurement counts as width 0, the same as empty text.
    if (TTF_SizeUTF8(font_, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

// `mask` must already hold width * height bytes, as the size is not checked here. The text is
// rendered in white because only its alpha is used.
void Font::DrawLine(const std::string& utf8, std::vector<uint8_t>& mask, int width, int height, int x,
                    int y) const {
    if (utf8.empty()) return;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return;
    SDL_Surface* argb = s;
    // The loop below takes alpha from the top 8 bits of each pixel, which holds for ARGB8888.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888)
        argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
        SDL_LockSurface(argb);
        const auto* base = static_cast<const uint8_t*>(argb->pixels);
        for (int row = 0; row < argb->h; ++row) {
            const int my = y + row;
            if (my < 0 || my >= height) continue;
            // Rows are stepped by pitch in bytes, since a surface row may be padded beyond its
            // visible pixels.
            const auto* src =
                reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(row) * argb->pitch);
            uint8_t* dst = mask.data() + static_cast<size_t>(my) * width;
            for (int col = 0; col < argb->w; ++col) {
                const int mx = x + col;
                // Clips on both sides: with x = -3 the first column written is column 3 of the
                // text, at mask column 0.
                if (mx < 0 || mx >= width) continue;
                const auto a = static_cast<uint8_t>(src[col] >> 24);
                // Taking the maximum keeps overlapping glyphs from adding up: 120 drawn over 200
                // leaves 200.
                if (a > dst[mx]) dst[mx] = a;
            }
        }
        SDL_UnlockSurface(argb);
        // When no conversion was needed both pointers name one surface, which must be freed only
        // once.
        if (argb != s) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(s);
}
