// Procedural small pictures: water band, stream, wave, drop, hand, particles and the logo.
#include "art/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "art/Painter.h"
#include "art/Palette.h"

namespace {
constexpr float kPi = 3.14159265f;
const Color kInk{0.17f, 0.21f, 0.30f, 1.0f};
const Color kWhite{1, 1, 1, 1};

Color Grey(float v, float a = 1.0f) {
    return {v, v, v, a};
}

// Point p seen in a frame turned by `deg` about `c` (for drawing rotated shapes).
Vec2 Unrotate(Vec2 p, Vec2 c, float deg) {
    const float r = -deg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    const Vec2 q = p - c;
    return {q.x * cs - q.y * sn, q.x * sn + q.y * cs};
}

// Teardrop pointing up, about 1.9 units tall in a -1..1 frame.
float Drop(Vec2 p) {
    const float body = Sdf::Circle(p, {0, -0.30f}, 0.60f);
    const float tip = Sdf::Polygon(p, {{0, 0.95f}, {-0.50f, -0.02f}, {0.50f, -0.02f}});
    return Sdf::SmoothUnion(body, tip, 0.10f);
}

// A little tube of the logo, in its own frame: inner half width 0.15, from y 0 up to the lip at 1.02.
float MiniTubeInner(Vec2 p) {
    return Sdf::RoundedBox(p, {0, 0.6f}, {0.15f, 0.6f}, 0.08f);
}

// Draws a logo tube standing at `base`, turned by `deg`, holding `units` quarter units whose water
// stays level in the picture; colours[0] is the bottom unit.
void DrawMiniTube(Painter& pt, Vec2 base, float deg, const int* colors, int units) {
    auto local = [&](Vec2 p) { return Unrotate(p, base, deg); };
    const Vec2 mid = base + Vec2(-std::sin(deg * kDeg2Rad), std::cos(deg * kDeg2Rad)) * 0.55f;
    pt.SetBounds(mid - Vec2(0.62f, 0.62f), mid + Vec2(0.62f, 0.62f));
    const float cosT = std::cos(deg * kDeg2Rad);
    if (units > 0) {
        // One pass for the whole column so neighbouring units meet without a seam.
        const float surface = base.y + units * 0.25f * cosT;
        pt.Shade([&](Vec2 p) { return std::max(MiniTubeInner(local(p)), p.y - surface); },
                 [&](Vec2 p) {
                     const int unit =
                         std::clamp(static_cast<int>((p.y - base.y) / (0.25f * cosT)), 0, units - 1);
                     const Color c = Palette::Get(colors[unit]);
                     return p.y > surface - 0.025f ? Palette::Surface(colors[unit]) : c;
                 },
                 1.2f);
    }
    // Glass wall and outline, rim, highlight stripe.
    pt.Fill(
        [&](Vec2 p) {
            const Vec2 q = local(p);
            return std::max(std::fabs(MiniTubeInner(q) - 0.02f) - 0.022f, q.y - 1.0f);
        },
        kWhite.WithAlpha(0.75f));
    pt.Fill(
        [&](Vec2 p) {
            const Vec2 q = local(p);
            return std::max(std::fabs(MiniTubeInner(q) - 0.045f) - 0.008f, q.y - 1.0f);
        },
        kInk.WithAlpha(0.55f));
    pt.Fill(
        [&](Vec2 p) {
            return Sdf::RoundedBox(local(p), {0, 1.02f}, {0.2f, 0.035f}, 0.03f);
        },
        kWhite.WithAlpha(0.95f));
    pt.Fill(
        [&](Vec2 p) {
            return std::fabs(Sdf::RoundedBox(local(p), {0, 1.02f}, {0.2f, 0.035f}, 0.03f)) - 0.008f;
        },
        kInk.WithAlpha(0.55f));
    pt.Fill(
        [&](Vec2 p) {
            return Sdf::Capsule(local(p), {-0.08f, 0.18f}, {-0.08f, 0.85f}, 0.018f);
        },
        kWhite.WithAlpha(0.6f), 1.5f);
    pt.ClearBounds();
}
}  // namespace

PixelImage Pictures::WaterBand(bool surfaceLine) {
    PixelImage img(8, 64);
    for (int y = 0; y < img.height; ++y) {
        const float t = y / float(img.height - 1);
        float v = 0.95f - 0.09f * t;  // a touch lighter near its own surface
        if (surfaceLine) {
            if (y < 3)
                v = 1.0f;
            else if (y == 3)
                v = 0.975f;
        }
        for (int x = 0; x < img.width; ++x) img.Set(x, y, Grey(v));
    }
    return img;
}

PixelImage Pictures::WaterGloss() {
    PixelImage img(8, 32);
    for (int y = 0; y < img.height; ++y) {
        // The line reads as the meniscus catching the light; the glow under it keeps it from looking
        // painted on.
        float a = y < 3    ? 0.8f
                  : y == 3 ? 0.5f
                           : 0.28f * std::pow(1.0f - (y - 4) / float(img.height - 4), 2.0f);
        for (int x = 0; x < img.width; ++x) img.Set(x, y, Grey(1.0f, a));
    }
    return img;
}

PixelImage Pictures::Stream() {
    PixelImage img(16, 64);
    for (int y = 0; y < img.height; ++y) {
        const float ty = y / float(img.height);
        for (int x = 0; x < img.width; ++x) {
            const float u = ((x + 0.5f) / img.width) * 2.0f - 1.0f;
            const float a = 1.0f - Sdf::SmoothStep(0.55f, 1.0f, std::fabs(u));
            // A light streak left of the middle that swells and thins along the fall; whole periods
            // over the picture's height so it tiles.
            const float streak = std::exp(-std::pow((u + 0.3f) / 0.18f, 2.0f)) *
                                 (0.6f + 0.4f * std::sin(2 * kPi * (2 * ty) + 1.0f));
            const float v = 0.90f - 0.08f * std::fabs(u) + 0.10f * streak;
            img.Set(x, y, Grey(std::min(1.0f, v), a));
        }
    }
    return img;
}

PixelImage Pictures::Wave() {
    const int w = static_cast<int>(kWaveWidth * 100), h = static_cast<int>(kWaveHeight * 100);
    PixelImage img(w, h);
    Painter pt(img, {0, 0}, {kWaveWidth, kWaveHeight});
    const float period = kWaveWidth / 2;
    auto height = [&](float x) {
        float ph = x / period;
        ph += 0.09f * std::sin(2 * kPi * ph);  // lean the crests forward so the slide reads as motion
        const float bump = std::pow(0.5f + 0.5f * std::cos(2 * kPi * (ph - 0.5f)), 1.7f);
        return kWaveSurface + 0.13f * bump;
    };
    pt.Fill(
        [&](Vec2 p) {
            const float e = 0.002f;
            const float slope = (height(p.x + e) - height(p.x - e)) / (2 * e);
            return (p.y - height(p.x)) / std::sqrt(1 + slope * slope);
        },
        kWhite, 1.2f);
    return img;
}

PixelImage Pictures::WaterDrop(int size) {
    PixelImage img(size, size);
    Painter pt(img, {-1, -1}, {1, 1});
    const Color deep = Color::RGB8(28, 96, 214), light = Color::RGB8(110, 200, 255);
    auto shape = [](Vec2 p) { return Drop(p * 1.06f) / 1.06f; };
    pt.Fill([&](Vec2 p) { return shape(p) - 0.055f; }, Color::RGB8(22, 66, 150));
    pt.Shade(shape, [&](Vec2 p) {
        const float t = Sdf::SmoothStep(-0.9f, 0.8f, p.y);
        const float rim = Sdf::SmoothStep(-0.25f, 0.0f, shape(p));
        return Color::Lerp(Color::Lerp(deep, light, t), deep, 0.35f * rim);
    });
    // Light through the drop gathers low on the right; a curved gleam sits high on the left.
    pt.Shade(
        [&](Vec2 p) {
            return Sdf::Circle(p, {0.12f, -0.42f}, 0.34f);
        },
        [&](Vec2 p) {
            const float r = (p - Vec2(0.12f, -0.42f)).Length() / 0.34f;
            return light.WithAlpha(0.55f * (1.0f - r * r));
        },
        1.0f);
    pt.Fill(
        [&](Vec2 p) {
            return Sdf::Arc(p, {0.02f, -0.28f}, 0.40f, 118.0f, 178.0f, 0.07f);
        },
        kWhite.WithAlpha(0.9f));
    return img;
}

PixelImage Pictures::Hand(int size) {
    PixelImage img(size, size);
    Painter pt(img, {-1.1f, -1.1f}, {1.1f, 1.1f});
    auto finger = [](Vec2 p) { return Sdf::Capsule(p, {0.0f, 0.05f}, {0.0f, 0.74f}, 0.165f); };
    auto palm = [](Vec2 p) { return Sdf::RoundedBox(p, {0.17f, -0.34f}, {0.36f, 0.34f}, 0.20f); };
    auto knuckles = [](Vec2 p) {
        float d = 1e9f;
        for (int i = 0; i < 3; ++i) {
            const float x = 0.24f + 0.17f * i;
            d = std::min(d, Sdf::Capsule(p, {x, -0.05f}, {x, -0.14f - 0.03f * i}, 0.105f));
        }
        return d;
    };
    auto thumb = [](Vec2 p) { return Sdf::Capsule(p, {-0.07f, -0.42f}, {-0.36f, -0.12f}, 0.13f); };
    auto hand = [&](Vec2 p) {
        return Sdf::SmoothUnion(Sdf::SmoothUnion(finger(p), palm(p), 0.06f), std::min(knuckles(p), thumb(p)),
                                0.04f);
    };
    auto cuff = [](Vec2 p) { return Sdf::RoundedBox(p, {0.17f, -0.80f}, {0.34f, 0.12f}, 0.06f); };
    // A soft shadow gives the hand some lift over busy boards.
    pt.Shadow([&](Vec2 p) { return std::min(hand(p + Vec2(-0.04f, 0.06f)), cuff(p + Vec2(-0.04f, 0.06f))); },
              Grey(0.0f, 0.25f), 0.08f);
    pt.Fill([&](Vec2 p) { return std::min(hand(p), cuff(p)) - 0.065f; }, kInk);
    pt.Shade(hand, [](Vec2 p) {
        return Color::Lerp(kWhite, Color::RGB8(222, 230, 242), Sdf::SmoothStep(0.6f, -0.7f, p.y));
    });
    // Creases between the folded fingers and along the thumb.
    for (int i = 0; i < 2; ++i) {
        const float x = 0.325f + 0.17f * i;
        pt.Fill(
            [&](Vec2 p) {
                return Sdf::Capsule(p, {x, -0.02f}, {x, -0.16f}, 0.018f);
            },
            kInk.WithAlpha(0.55f));
    }
    pt.Fill(
        [&](Vec2 p) {
            return Sdf::Capsule(p, {0.08f, -0.05f}, {0.15f, -0.12f}, 0.018f);
        },
        kInk.WithAlpha(0.4f));
    pt.Shade(cuff, [](Vec2 p) {
        return Color::Lerp(Color::RGB8(120, 196, 250), Color::RGB8(70, 150, 230),
                           Sdf::SmoothStep(-0.7f, -0.9f, p.y));
    });
    return img;
}

PixelImage Pictures::Sparkle(int size) {
    PixelImage img(size, size);
    Painter pt(img, {-1, -1}, {1, 1});
    pt.Shade(
        [](Vec2 p) {
            return Sdf::Circle(p, {0, 0}, 0.95f);
        },
        [](Vec2 p) {
            const float r2 = p.x * p.x + p.y * p.y;
            return kWhite.WithAlpha(0.45f * std::exp(-r2 / 0.10f));
        },
        2.0f);
    auto star = [](Vec2 p, float r) {
        // Astroid: four sharp points along the axes.
        const float a = 0.55f;
        const float f = std::pow(std::pow(std::fabs(p.x), a) + std::pow(std::fabs(p.y), a), 1.0f / a);
        return (f - r) * 0.5f;
    };
    pt.Fill([&](Vec2 p) { return star(p, 0.95f); }, kWhite, 1.5f);
    pt.Fill([&](Vec2 p) { return star(Unrotate(p, {0, 0}, 45.0f), 0.45f); }, kWhite.WithAlpha(0.7f), 1.5f);
    return img;
}

PixelImage Pictures::Glow(int size) {
    PixelImage img(size, size);
    const float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(x - c, y - c) / (size * 0.5f);
            const float a = r >= 1 ? 0.0f : (1 - r) * (1 - r);
            img.Set(x, y, kWhite.WithAlpha(a));
        }
    }
    return img;
}

PixelImage Pictures::Cork(float pixelsPerUnit) {
    PixelImage img(static_cast<int>(std::lround(kCorkWidth * pixelsPerUnit)),
                   static_cast<int>(std::lround(kCorkHeight * pixelsPerUnit)));
    // The frame's origin is the seat; the plug narrows downward into the mouth.
    const float hw = kCorkWidth * 0.5f;
    Painter pt(img, {-hw, -kCorkSeat}, {hw, kCorkHeight - kCorkSeat});
    const float top = kCorkHeight - kCorkSeat - 0.13f;
    auto body = [&](Vec2 p) {
        return Sdf::Polygon(
                   p,
                   {{-0.44f, -kCorkSeat + 0.05f}, {0.44f, -kCorkSeat + 0.05f}, {0.53f, top}, {-0.53f, top}}) -
               0.04f;
    };
    auto cap = [&](Vec2 p) {
        // An ellipse: a circle in a squashed frame, its distance scaled back roughly.
        const Vec2 q{p.x / 0.57f, (p.y - top) / 0.105f};
        return (std::sqrt(q.x * q.x + q.y * q.y) - 1.0f) * 0.105f;
    };
    const Color dark = Color::RGB8(150, 104, 62), mid = Color::RGB8(199, 148, 94),
                light = Color::RGB8(226, 184, 128);
    pt.Fill([&](Vec2 p) { return std::min(body(p), cap(p)) - 0.03f; }, kInk.WithAlpha(0.55f));
    pt.Shade(body, [&](Vec2 p) {
        // Lit from the left like the glass, darker toward the seat.
        const float side = Sdf::SmoothStep(-0.5f, 0.5f, p.x);
        const float down = Sdf::SmoothStep(top, -kCorkSeat, p.y);
        return Color::Lerp(Color::Lerp(light, mid, side), dark, 0.45f * down + 0.25f * side);
    });
    // The pores of the cork: small darker specks from a fixed stream of numbers.
    uint32_t seed = 0x5eedc0u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 26; ++i) {
        const Vec2 c{-0.44f + 0.88f * next(), -kCorkSeat + 0.08f + (top - 0.1f + kCorkSeat) * next()};
        const float r = 0.012f + 0.02f * next();
        pt.Fill([&](Vec2 p) { return std::max(Sdf::Circle(p, c, r), body(p)); }, dark.WithAlpha(0.55f));
    }
    pt.Shade(cap, [&](Vec2 p) {
        const float r =
            std::sqrt((p.x / 0.57f) * (p.x / 0.57f) + ((p.y - top) / 0.105f) * ((p.y - top) / 0.105f));
        return Color::Lerp(Color::RGB8(238, 206, 156), light, Sdf::SmoothStep(0.3f, 1.0f, r));
    });
    // A bright edge along the top's front and a soft highlight on the lit side.
    pt.Fill(
        [&](Vec2 p) {
            return Sdf::Capsule(p, {-0.40f, top - 0.07f}, {0.30f, top - 0.075f}, 0.012f);
        },
        kWhite.WithAlpha(0.35f), 1.5f);
    pt.Fill(
        [&](Vec2 p) {
            return Sdf::Capsule(p, {-0.36f, -kCorkSeat + 0.12f}, {-0.42f, top - 0.14f}, 0.03f);
        },
        kWhite.WithAlpha(0.22f), 2.0f);
    return img;
}

PixelImage Pictures::Glint(int w, int h) {
    PixelImage img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Across the band a soft bell, along it a gentle fade to the ends.
            const float u = (y + 0.5f) / h * 2.0f - 1.0f;
            const float v = (x + 0.5f) / w * 2.0f - 1.0f;
            const float a = std::exp(-u * u * 5.0f) * (1.0f - v * v * v * v);
            img.Set(x, y, kWhite.WithAlpha(std::max(0.0f, a)));
        }
    }
    return img;
}

PixelImage Pictures::Confetti(int w, int h) {
    PixelImage img(w, h);
    const float aspect = h / float(std::max(1, w));
    Painter pt(img, {-1, -aspect}, {1, aspect});
    pt.Shade(
        [&](Vec2 p) {
            return Sdf::RoundedBox(p, {0, 0}, {0.92f, aspect * 0.86f}, aspect * 0.35f);
        },
        [](Vec2 p) { return Grey(0.86f + 0.14f * Sdf::SmoothStep(0.9f, -0.9f, p.x)); });
    return img;
}

Pictures::Area Pictures::TitleArea() {
    return {0.06f, 0.66f, 0.88f, 0.26f};
}

PixelImage Pictures::Logo(int w, int h) {
    PixelImage img(w, h);
    // Design frame 3 units wide, y from -1 (bottom) up.
    const float uh = 3.0f * h / std::max(1, w);
    Painter pt(img, {-1.5f, -1.0f}, {1.5f, -1.0f + uh});
    const Area a = TitleArea();
    const float top = -1.0f + uh;
    const Vec2 plateC{-1.5f + (a.x + a.w * 0.5f) * 3.0f, top - (a.y + a.h * 0.5f) * uh};
    const Vec2 plateH{a.w * 1.5f, a.h * uh * 0.5f};

    // Four tubes, nearly sorted, the second lifted and leaning as if about to pour.
    const float base = plateC.y + plateH.y + 0.10f;
    const int mixed[4] = {1, 2, 0, 3}, purple[3] = {4, 4, 4}, blue[4] = {1, 1, 1, 1}, orange[2] = {5, 5};
    DrawMiniTube(pt, {-0.93f, base}, 0, mixed, 4);
    DrawMiniTube(pt, {-0.33f, base + 0.09f}, -12.0f, purple, 3);
    DrawMiniTube(pt, {0.31f, base}, 0, blue, 4);
    DrawMiniTube(pt, {0.93f, base}, 0, orange, 2);
    // Warm sparkles around them.
    const Color glint = Color::RGB8(255, 214, 90);
    auto sparkle = [&](Vec2 c, float r) {
        pt.SetBounds(c - Vec2(r, r), c + Vec2(r, r));
        pt.SetEveryPixel(true);  // a squashed norm, not a distance
        pt.Fill(
            [&](Vec2 p) {
                const Vec2 q = (p - c) / r;
                const float f =
                    std::pow(std::pow(std::fabs(q.x), 0.55f) + std::pow(std::fabs(q.y), 0.55f), 1 / 0.55f);
                return (f - 1.0f) * r * 0.5f;
            },
            glint, 1.3f);
        pt.SetEveryPixel(false);
        pt.ClearBounds();
    };
    sparkle({-1.30f, base + 0.95f}, 0.10f);
    sparkle({0.62f, base + 1.08f}, 0.07f);
    sparkle({1.30f, base + 0.55f}, 0.06f);
    sparkle({-0.02f, base + 1.12f}, 0.05f);

    // The title plate: a soft shadow, white face with a faint blue bottom, a gentle outline.
    auto plate = [&](Vec2 p) { return Sdf::RoundedBox(p, plateC, plateH, plateH.y * 0.55f); };
    pt.Shadow([&](Vec2 p) { return plate(p + Vec2(0, 0.05f)); }, Grey(0.05f, 0.25f), 0.07f);
    pt.Shade(plate, [&](Vec2 p) {
        return Color::Lerp(kWhite, Color::RGB8(214, 232, 250),
                           Sdf::SmoothStep(plateC.y + plateH.y, plateC.y - plateH.y, p.y));
    });
    pt.Fill([&](Vec2 p) { return std::fabs(plate(p) + 0.012f) - 0.008f; }, Color::RGB8(120, 170, 230, 200));
    return img;
}
