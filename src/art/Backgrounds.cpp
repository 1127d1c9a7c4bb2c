// Background pictures: a vertical gradient per theme and one gentle pattern (bubbles, waves, dots,
// rays, stars), all drawn in floating point and dithered once at the end.
#include "art/Backgrounds.h"

#include "art/Sdf.h"
#include "engine/Random.h"

namespace {
// Backgrounds::Make picks a row of the theme table and paints it on a Canvas of floats in three
// stages. Gradient overwrites every pixel, one pattern function blends on top, and Finish converts
// the result to a PixelImage. The order is fixed: a pattern painted before the gradient would be
// lost. Each call builds its own canvas and a generator seeded from the theme, so a given id gives
// the same picture every time.
constexpr float kPi = 3.14159265f;

// Each value needs its painter and its case in Make. A value without a case would leave its theme
// as a bare gradient.
enum class Pattern { Bubbles, Waves, Dots, Rays, Stars, Petals, Hills, Dunes };

struct Theme {
    const char* name;
    Color top, bottom;
    Pattern pattern;
    bool dark;
    uint64_t seed;
};

// The row number is the id that Name and Make take, so inserting or reordering rows changes which
// theme an existing id means. New themes belong at the end.
const Theme kThemes[] = {
    {"Morning Sky", Color::RGB8(196, 228, 255), Color::RGB8(138, 184, 240), Pattern::Bubbles, false, 11},
    {"Lagoon", Color::RGB8(184, 240, 230), Color::RGB8(96, 184, 196), Pattern::Waves, false, 12},
    {"Lavender", Color::RGB8(232, 218, 252), Color::RGB8(178, 160, 232), Pattern::Dots, false, 13},
    {"Sunbeam", Color::RGB8(255, 240, 212), Color::RGB8(250, 196, 160), Pattern::Rays, false, 14},
    {"Midnight", Color::RGB8(52, 66, 120), Color::RGB8(22, 26, 56), Pattern::Stars, true, 15},
    {"Blossom", Color::RGB8(255, 226, 236), Color::RGB8(240, 170, 196), Pattern::Petals, false, 16},
    {"Meadow", Color::RGB8(214, 240, 255), Color::RGB8(176, 226, 170), Pattern::Hills, false, 17},
    {"Dunes", Color::RGB8(255, 232, 200), Color::RGB8(232, 178, 128), Pattern::Dunes, false, 18},
};
constexpr int kThemeCount = static_cast<int>(sizeof(kThemes) / sizeof(kThemes[0]));

// Pixels lie row by row from the top, three floats each, so pixel (x, y) starts at (y * w + x) *
// 3.
struct Canvas {
    int w, h;
    std::vector<float> rgb;  // linear-ish working values 0..1 (sRGB encoded, blended in place)
    Canvas(int w_, int h_) : w(w_), h(h_), rgb(static_cast<size_t>(w_) * h_ * 3) {}
    // Moves each channel the fraction a of the way towards c: 0.5 blended with 1.0 at 0.2 gives
    // 0.6. Points off the canvas are ignored, which lets the painters run over the edges without
    // clipping, and the cap at 1 prevents overshooting the colour.
    void Blend(int x, int y, Color c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        float* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        a = std::min(1.0f, a * c.a);
        p[0] += (c.r - p[0]) * a;
        p[1] += (c.g - p[1]) * a;
        p[2] += (c.b - p[2]) * a;
    }
    // Soft disc: fully `a` inside r - soft, fading to 0 at r + soft (pixels).
    void Disc(float cx, float cy, float r, float soft, Color c, float a, float ring = 0.0f) {
        const int x0 = static_cast<int>(cx - r - soft - 1), x1 = static_cast<int>(cx + r + soft + 1);
        const int y0 = static_cast<int>(cy - r - soft - 1), y1 = static_cast<int>(cy + r + soft + 1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // Signed distance from the pixel's centre to the rim: negative inside, positive
                // outside.
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r;
                float k = 1.0f - Sdf::SmoothStep(-soft, soft, d);
                // Turns the disc into a bubble with a pale body and a bright rim. With ring = 1,
                // the deep inside keeps about 0.35 of the strength, while the rim (d = 0) gets 0.5
                // * 0.35 + 0.65 = 0.825. The added 0.3 keeps the divisor above zero for a soft of
                // 0.
                if (ring > 0) k = k * 0.35f + ring * std::exp(-d * d / (soft * soft + 0.3f)) * 0.65f;
                Blend(x, y, c, a * k);
            }
        }
    }
};

// Repeatable noise from 0 to 1 inclusive, with no stored state. The arithmetic is unsigned so that
// overflow wraps by definition, and the 24 bits kept fit a float exactly.
float Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}

void Gradient(Canvas& c, const Theme& t) {
    for (int y = 0; y < c.h; ++y) {
        // A slightly eased ramp keeps the middle of the screen calm.
        const float v = Sdf::SmoothStep(-0.15f, 1.15f, y / float(c.h - 1));
        // Because the ramp starts before the screen and ends after it, the first row is already
        // about 4% of the way to the bottom colour, and the last row stops about 4% short of it.
        const Color col = Color::Lerp(t.top, t.bottom, v);
        for (int x = 0; x < c.w; ++x) {
            // A faint side-to-side vignette.
            const float u = (x + 0.5f) / c.w - 0.5f;
            // u runs from -0.5 to 0.5, so u * u * 4 reaches 1 at the sides, where the colour is 5%
            // darker than in the middle.
            const float k = 1.0f - 0.05f * u * u * 4;
            float* p = &c.rgb[(static_cast<size_t>(y) * c.w + x) * 3];
            p[0] = col.r * k;
            p[1] = col.g * k;
            p[2] = col.b * k;
        }
    }
}

void Bubbles(Canvas& c, Rng& rng) {
    const Color white{1, 1, 1, 1};
    for (int i = 0; i < 26; ++i) {
        const float r = rng.Range(2.0f, 9.0f);
        // The picture depends on the order of the draws, so an added or moved draw changes
        // everything after it. Separate declarators run left to right; two draws among one call's
        // arguments would have no fixed order.
        const float x = rng.Range(0.0f, float(c.w)), y = rng.Range(0.0f, float(c.h));
        c.Disc(x, y, r, 1.0f, white, rng.Range(0.10f, 0.22f), 1.0f);
        c.Disc(x - r * 0.35f, y - r * 0.35f, r * 0.22f, 0.8f, white, 0.25f);  // small gleam
    }
}

void Waves(Canvas& c, Rng& rng) {
    const Color white{1, 1, 1, 1};
    const Color deep{0.1f, 0.35f, 0.45f, 1};
    for (int band = 0; band < 7; ++band) {
        // Seven bands, from 18% to 96% of the height.
        const float base = c.h * (0.18f + band * 0.13f);
        const float amp = rng.Range(2.0f, 4.0f), phase = rng.Range(0.0f, 6.28f);
        // Wavelength as a share of the width: 0.8 puts one and a quarter waves across the screen.
        const float len = rng.Range(0.8f, 1.2f);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const float wy = base + amp * std::sin(2 * kPi * x / (c.w * len) + phase);
                const float d = y - wy;
                // A broad light crest and a faint darker trough below it; wide enough to stay smooth
                // when the picture is stretched.
                c.Blend(x, y, white, 0.13f * std::exp(-d * d / 10.0f));
                // y grows downwards, so a positive d is below the crest. The SmoothStep starts the
                // trough at zero there, which avoids a hard line along the wave.
                if (d > 0) c.Blend(x, y, deep, 0.05f * Sdf::SmoothStep(0.0f, 4.0f, d) * std::exp(-d / 9.0f));
            }
        }
    }
}

// A fixed grid that draws nothing from the generator; the parameter only keeps the painters'
// signatures alike.
void Dots(Canvas& c, Rng&) {
    const Color white{1, 1, 1, 1};
    const float step = 15.0f;
    // Both loops go past the far edges, so dots centred just outside still show their inner part.
    for (int row = 0; row * step < c.h + step; ++row) {
        for (int col = 0; col * step < c.w + step; ++col) {
            const float x = col * step + (row % 2 ? step * 0.5f : 0.0f), y = row * step;
            // Dots grow a little toward the bottom, a quiet sense of depth.
            const float r = 1.3f + 1.2f * (y / c.h);
            c.Disc(x, y, r, 0.8f, white, 0.22f);
        }
    }
}

void Rays(Canvas& c, Rng&) {
    const Color white{1, 1, 0.96f, 1};
    // The rays start outside the top left corner, so the screen sees only part of the full turn.
    const float ox = -0.15f * c.w, oy = -0.12f * c.h;
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            const float dx = x - ox, dy = y - oy;
            const float ang = std::atan2(dy, dx);
            const float dist = std::hypot(dx, dy) / c.h;
            // The sine gives 16 rays per full turn. Cubing narrows them: a half-bright 0.5 drops
            // to 0.125 while the peak stays at 1.
            const float ray = std::pow(0.5f + 0.5f * std::sin(ang * 16.0f), 3.0f);
            c.Blend(x, y, white, 0.28f * ray * std::exp(-dist * 1.6f));
        }
    }
    c.Disc(ox, oy, 0.25f * c.w, 0.25f * c.w, white, 0.5f);
}

void Stars(Canvas& c, Rng& rng) {
    const Color star{0.9f, 0.93f, 1.0f, 1};
    for (int i = 0; i < 60; ++i) {
        const float x = rng.Range(0.0f, float(c.w)), y = rng.Range(0.0f, float(c.h) * 0.8f);
        // Stars fade on the way down: at the lowest possible place, 80% of the height, only a
        // fifth of the drawn brightness is left.
        const float b = rng.Range(0.15f, 0.6f) * (1.0f - y / c.h);
        c.Disc(x, y, rng.Range(0.2f, 0.7f), 0.6f, star, b);
    }
    // A soft glow low on the horizon.
    const Color glow{0.45f, 0.40f, 0.75f, 1};
    for (int y = 0; y < c.h; ++y) {
        const float k = Sdf::SmoothStep(0.55f, 1.0f, y / float(c.h));
        for (int x = 0; x < c.w; ++x) c.Blend(x, y, glow, 0.22f * k);
    }
}

void Petals(Canvas& c, Rng& rng) {
    const Color white{1, 1, 1, 1};
    for (int i = 0; i < 18; ++i) {
        const float cx = rng.Range(0.0f, float(c.w)), cy = rng.Range(0.0f, float(c.h));
        const float size = rng.Range(4.0f, 8.0f), turn = rng.Range(0.0f, 6.28f);
        // Five-lobed blossom outlines, very faint.
        for (int y = static_cast<int>(cy - size - 2); y <= cy + size + 2; ++y) {
            for (int x = static_cast<int>(cx - size - 2); x <= cx + size + 2; ++x) {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                const float r = std::hypot(dx, dy), a = std::atan2(dy, dx) + turn;
                // |cos(2.5a)| repeats every 72 degrees, which gives five lobes reaching from 0.65
                // to 1.0 of the size. The full-turn jump in atan2 leaves no seam, since 2.5 turns
                // is a whole number of these periods.
                const float edge = size * (0.65f + 0.35f * std::fabs(std::cos(2.5f * a)));
                const float k = 1.0f - Sdf::SmoothStep(edge - 0.8f, edge + 0.8f, r);
                c.Blend(x, y, white, 0.20f * k);
            }
        }
        c.Disc(cx, cy, size * 0.18f, 0.6f, Color(1, 0.95f, 0.8f, 1), 0.35f);
    }
}

// Rolling hills low on the screen, paler the farther they are, under a few soft clouds.
void Hills(Canvas& c, Rng& rng) {
    const Color white{1, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        const float cx = rng.Range(0.0f, float(c.w)), cy = rng.Range(0.05f, 0.3f) * c.h;
        // Four overlapping puffs at -10.5, -3.5, 3.5 and 10.5 pixels from the centre, every second
        // one 2 pixels lower. Overlaps blend twice and so come out whiter.
        for (int k = 0; k < 4; ++k)
            c.Disc(cx + (k - 1.5f) * 7.0f, cy + (k % 2) * 2.0f, rng.Range(5.0f, 8.0f), 2.5f, white, 0.22f);
    }
    const Color greens[] = {Color::RGB8(196, 232, 176), Color::RGB8(160, 212, 140),
                            Color::RGB8(126, 190, 118)};
    // Painted from far to near, with bases at 70%, 79% and 88% of the height. Each layer covers
    // only 55%, so the lower hills mix with those behind them.
    for (int layer = 0; layer < 3; ++layer) {
        const float base = c.h * (0.70f + 0.09f * layer), amp = rng.Range(5.0f, 10.0f);
        const float phase = rng.Range(0.0f, 6.28f), len = rng.Range(0.7f, 1.3f);
        for (int x = 0; x < c.w; ++x) {
            const float top = base + amp * std::sin(2 * kPi * x / (c.w * len) + phase);
            for (int y = 0; y < c.h; ++y) {
                // Zero above the ridge and 1 below it, with a two-pixel soft edge between.
                const float k = Sdf::SmoothStep(top - 1.0f, top + 1.0f, float(y));
                c.Blend(x, y, greens[layer], 0.55f * k);
            }
        }
    }
}

// Layered dunes with soft ridges and a pale sun.
void Dunes(Canvas& c, Rng& rng) {
    const Color sun{1, 0.97f, 0.86f, 1};
    c.Disc(c.w * 0.72f, c.h * 0.2f, c.w * 0.12f, c.w * 0.06f, sun, 0.55f);
    const Color sands[] = {Color::RGB8(246, 206, 160), Color::RGB8(236, 188, 138),
                           Color::RGB8(222, 166, 116)};
    for (int layer = 0; layer < 3; ++layer) {
        const float base = c.h * (0.62f + 0.11f * layer), amp = rng.Range(8.0f, 14.0f);
        const float phase = rng.Range(0.0f, 6.28f);
        for (int x = 0; x < c.w; ++x) {
            // A dune: a gentle rise and a steeper fall.
            const float u = 2 * kPi * x / c.w + phase;
            // Subtracted because y grows downwards, so a larger sum lifts the ridge. The second,
            // doubled sine is what makes the two slopes unequal.
            const float top = base - amp * (std::sin(u) + 0.3f * std::sin(2 * u + 1.0f));
            for (int y = 0; y < c.h; ++y) {
                const float k = Sdf::SmoothStep(top - 1.0f, top + 1.0f, float(y));
                c.Blend(x, y, sands[layer], 0.6f * k);
                // The lit crest.
                const float d = y - top;
                // Blended after the sand of the same column, so the layer doesn't cover its own
                // crest; nearer layers may still cover it later.
                c.Blend(x, y, sun, 0.25f * std::exp(-d * d / 3.0f));
            }
        }
    }
}

PixelImage Finish(const Canvas& c) {
    PixelImage img(c.w, c.h);
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            const float* p = &c.rgb[(static_cast<size_t>(y) * c.w + x) * 3];
            // Triangular dither of about one step keeps stretched gradients smooth.
            const float n = (Hash(x, y, 1) + Hash(x, y, 2) - 1.0f) / 255.0f;
            img.Set(x, y, {p[0] + n, p[1] + n, p[2] + n, 1.0f});
        }
    }
    return img;
}
}  // namespace

int Backgrounds::Count() {
    return kThemeCount;
}

const char* Backgrounds::Name(int id) {
    // Out-of-range ids are clamped: -1 gives the first theme and 99 the last. Make clamps in the
    // same way, so name and picture agree for any id. The text is a literal and needs no freeing.
    return kThemes[std::clamp(id, 0, kThemeCount - 1)].name;
}

BackgroundArt Backgrounds::Make(int id) {
    const Theme& t = kThemes[std::clamp(id, 0, kThemeCount - 1)];
    Canvas c(kWidth, kHeight);
    Gradient(c, t);
    Rng rng(t.seed);
    switch (t.pattern) {
        case Pattern::Bubbles:
            Bubbles(c, rng);
            break;
        case Pattern::Waves:
            Waves(c, rng);
            break;
        case Pattern::Dots:
            Dots(c, rng);
            break;
        case Pattern::Rays:
            Rays(c, rng);
            break;
        case Pattern::Stars:
            Stars(c, rng);
            break;
        case Pattern::Petals:
            Petals(c, rng);
            break;
        case Pattern::Hills:
            Hills(c, rng);
            break;
        case Pattern::Dunes:
            Dunes(c, rng);
            break;
    }
    BackgroundArt art;
    art.name = t.name;
    art.image = Finish(c);
    // Halfway between the two gradient colours, taken from the table and not from the painted
    // picture, so the pattern has no influence on it.
    art.thumbnail = Color::Lerp(t.top, t.bottom, 0.5f);
    art.dark = t.dark;
    return art;
}

std::vector<BackgroundArt> Backgrounds::MakeAll() {
    std::vector<BackgroundArt> all;
    // Filled in id order, so the index in the result is the theme's id.
    for (int i = 0; i < kThemeCount; ++i) all.push_back(Make(i));
    return all;
}
