// Interface pictures: friendly, rounded and slightly raised, like the rest of the game.
#include "art/UiArt.h"

#include "art/Painter.h"

namespace {
// Paints interface pictures from signed distance functions, which are negative inside a shape and
// positive outside. A picture method makes its own PixelImage, wraps it in a Painter whose
// coordinates are pixels with y up, and lays shapes down from back to front, so the order of the
// Fill, Shade and Shadow calls decides what covers what. Rays is different: it works out each
// pixel itself. Panel and PanelSlices share PaintPanel, which keeps the small sliced picture
// consistent with the full one. No state is kept between calls.
const Color kWhite{1, 1, 1, 1};
const Color kShadow{0.05f, 0.08f, 0.18f, 1.0f};

// Scales the three colour channels and leaves alpha alone, so a translucent colour stays equally
// translucent.
Color Darker(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
// Moves each channel the fraction k of its way to white, so a channel in 0..1 cannot overshoot for
// k in 0..1: 0.2 with k = 0.25 becomes 0.4.
Color Lighter(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

// A frame in pixels with y up: the picture spans x 0..w, y 0..h.
Painter PixelFrame(PixelImage& img) {
    return Painter(img, {0, 0}, {static_cast<float>(img.width), static_cast<float>(img.height)});
}
}  // namespace

ButtonColors UiArt::Green() {
    return {Color::RGB8(92, 200, 108), Color::RGB8(50, 148, 76), Color(1, 1, 1, 0.35f)};
}
ButtonColors UiArt::Orange() {
    return {Color::RGB8(255, 170, 60), Color::RGB8(222, 118, 30), Color(1, 1, 1, 0.4f)};
}
ButtonColors UiArt::Blue() {
    return {Color::RGB8(76, 158, 246), Color::RGB8(44, 104, 210), Color(1, 1, 1, 0.35f)};
}
ButtonColors UiArt::Purple() {
    return {Color::RGB8(160, 110, 236), Color::RGB8(112, 70, 196), Color(1, 1, 1, 0.35f)};
}
ButtonColors UiArt::Grey() {
    return {Color::RGB8(176, 186, 204), Color::RGB8(128, 138, 160), Color(1, 1, 1, 0.35f)};
}

PixelImage UiArt::Button(int w, int h, float radius, const ButtonColors& c) {
    PixelImage img(w, h);
    Painter pt = PixelFrame(img);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // A corner cannot be rounder than half the shorter side; a larger request gives a capsule.
    radius = std::min(radius, std::min(fw, fh) * 0.5f);
    const float lip = std::max(3.0f, fh * 0.08f);
    auto whole = [&](Vec2 p) {
        return Sdf::RoundedBox(p, {fw / 2, fh / 2}, {fw / 2 - 0.5f, fh / 2 - 0.5f}, radius);
    };
    // The face is shorter than the whole by the lip and raised by half of it, so the tops coincide
    // and the edge colour shows only below. At h = 100 the lip is 8: the whole spans y 0.5 to
    // 99.5, the face 8.5 to 99.5.
    auto face = [&](Vec2 p) {
        return Sdf::RoundedBox(p, {fw / 2, fh / 2 + lip / 2}, {fw / 2 - 0.5f, fh / 2 - lip / 2 - 0.5f},
                               radius);
    };
    pt.Fill(whole, c.edge);
    pt.Shade(face, [&](Vec2 p) {
        return Color::Lerp(Lighter(c.face, 0.12f), c.face, Sdf::SmoothStep(fh, lip, p.y));
    });
    // Gleam: a soft light band inside the top edge.
    const float gh = std::max(2.0f, (fh - lip) * 0.10f);
    // The band is shortened by about half the corner radius at each end to stay clear of the
    // rounded corners. At h = 100, gh is 9.2 and the band covers y from about 80.7 to 89.9.
    pt.Shade(
        [&](Vec2 p) {
            return Sdf::RoundedBox(p, {fw / 2, fh - gh * 1.6f}, {fw / 2 - radius * 0.55f - 2, gh * 0.5f},
                                   gh * 0.5f);
        },
        [&](Vec2) { return c.gleam; }, 2.0f);
    return img;
}

PixelImage UiArt::IconButton(IconKind icon, int size, const ButtonColors& c, float iconScale) {
    PixelImage img(size, size);
    Painter pt = PixelFrame(img);
    const float s = static_cast<float>(size), r = s * 0.5f - 0.75f;
    const float lip = std::max(2.0f, s * 0.06f);
    const Vec2 centre{s / 2, s / 2};
    // Raising the face by half the lip and shrinking it by the same amount keeps both circles
    // touching at the top. At size 100 both end at y = 99.25, while 6 px of edge colour show at
    // the bottom.
    auto faceC = centre + Vec2(0, lip * 0.5f);
    const float faceR = r - lip * 0.5f;
    pt.Fill([&](Vec2 p) { return Sdf::Circle(p, centre, r); }, c.edge);
    pt.Shade([&](Vec2 p) { return Sdf::Circle(p, faceC, faceR); },
             [&](Vec2 p) {
                 return Color::Lerp(Lighter(c.face, 0.15f), c.face, Sdf::SmoothStep(s, s * 0.2f, p.y));
             });
    // Cutting a larger, lowered circle out of the face leaves a crescent at the top: 0.86 - (0.90
    // - 0.22) = 0.18 of the face radius at its thickest, and nothing at the bottom.
    pt.Shade(
        [&](Vec2 p) {
            return Sdf::Subtract(Sdf::Circle(p, faceC, faceR * 0.86f),
                                 Sdf::Circle(p, faceC - Vec2(0, faceR * 0.22f), faceR * 0.9f));
        },
        [&](Vec2) { return c.gleam; }, 2.0f);
    // The icon, white with a faint shadow in the edge colour below it.
    const float k = faceR * iconScale;
    // The icon is evaluated in its own unit-sized frame; multiplying by k afterwards turns the
    // distance back into pixels, so edges have the same softness at any icon size.
    auto glyph = [&](Vec2 p) { return Icons::Distance(icon, (p - faceC) / k) * k; };
    // Sampling above p moves the shape down, which is why the offset is added. This must come
    // before the white glyph, which covers all but the lower rim of it.
    pt.Fill([&](Vec2 p) { return glyph(p + Vec2(0, s * 0.025f)); }, Darker(c.edge, 0.85f).WithAlpha(0.55f),
            2.0f);
    pt.Fill(glyph, kWhite);
    return img;
}

PixelImage UiArt::Badge(IconKind icon, int size, Color disc) {
    PixelImage img(size, size);
    Painter pt = PixelFrame(img);
    const float s = static_cast<float>(size);
    const Vec2 c{s / 2, s / 2};
    pt.Fill([&](Vec2 p) { return Sdf::Circle(p, c, s * 0.5f - 0.75f); }, kWhite);
    // The smaller disc leaves the white circle beneath visible as a ring, about 8 px wide at size
    // 100.
    pt.Shade([&](Vec2 p) { return Sdf::Circle(p, c, s * 0.5f - std::max(2.0f, s * 0.09f)); },
             [&](Vec2 p) { return Color::Lerp(Lighter(disc, 0.2f), disc, Sdf::SmoothStep(s, 0, p.y)); });
    const float k = s * 0.26f;
    pt.Fill([&](Vec2 p) { return Icons::Distance(icon, (p - c) / k) * k; }, kWhite);
    return img;
}

// Integer division: a shorter side of 560 gives 20 px, and anything under 196 gives the minimum of
// 6.
int UiArt::PanelMargin(int w, int h) {
    return std::max(6, std::min(w, h) / 28);
}

PixelImage UiArt::Panel(int w, int h, float radius, Color face, Color border) {
    return Panel(w, h, radius, face, border, PanelMargin(w, h));
}

namespace {
// The panel of Panel(w, h, ...) painted through `pt`, whose frame may be any part of the w x h panel.
void PaintPanel(Painter& pt, int w, int h, float radius, Color face, Color border, int margin) {
    const float m = static_cast<float>(margin);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const Vec2 c{fw / 2, fh / 2}, half{fw / 2 - m, fh / 2 - m};
    // The limit is the inset body, not the whole picture, because the margin has already been
    // taken off.
    radius = std::min(radius, std::min(half.x, half.y));
    auto body = [&](Vec2 p) { return Sdf::RoundedBox(p, c, half, radius); };
    pt.Shadow([&](Vec2 p) { return body(p + Vec2(0, m * 0.35f)); }, kShadow.WithAlpha(0.30f), m * 0.6f);
    const float bw = std::max(2.0f, m * 0.35f);
    pt.Fill(body, border);
    // Adding bw to the distance shrinks the body evenly, leaving a border of that width: 7 px for
    // a margin of 20. The shade depends on y alone, which PanelSlices relies on when it samples
    // only a few middle columns.
    pt.Shade([&](Vec2 p) { return body(p) + bw; },
             [&](Vec2 p) { return Color::Lerp(face, Darker(face, 0.95f), Sdf::SmoothStep(fh - m, m, p.y)); });
}
}  // namespace

PixelImage UiArt::Panel(int w, int h, float radius, Color face, Color border, int margin) {
    PixelImage img(w, h);
    Painter pt = PixelFrame(img);
    PaintPanel(pt, w, h, radius, face, border, margin);
    return img;
}

// Renders only two strips and a few single rows instead of the whole panel. For 600 x 400 with
// slice 60 and band 8 the result is 128 x 128. The slice should reach past the shadow margin and
// the rounded corner, otherwise part of the curve falls in the stretched middle.
PixelImage UiArt::PanelSlices(int w, int h, float radius, Color face, Color border, int slice, int band) {
    slice = std::clamp(slice, 0, std::min(w, h) / 2);
    band = std::max(1, band);
    // Taken from the full size, not the small output, so shadow and border keep the widths they
    // have in the full panel.
    const int margin = PanelMargin(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    PixelImage out(2 * slice + band, 2 * slice + band);
    // Row `from` of a strip painted across the panel's whole width becomes row `to`: its margins as
    // they are, the middle `band` columns taken where the stretched middle puts their centres.
    auto copyRow = [&](const PixelImage& strip, int from, int to) {
        auto put = [&](int x, int fromX) {
            const size_t s = (static_cast<size_t>(from) * w + fromX) * 4, d = (static_cast<size_t>(to) * out.width + x) * 4;
            std::copy_n(strip.rgba.begin() + static_cast<std::ptrdiff_t>(s), 4,
                        out.rgba.begin() + static_cast<std::ptrdiff_t>(d));
        };
        for (int x = 0; x < slice; ++x) put(x, x), put(slice + band + x, w - slice + x);
        for (int j = 0; j < band; ++j) {
            // With w = 600, slice 60 and band 8, each output column stands for 60 panel columns,
            // so the samples are columns 90, 150 and so on up to 510.
            const float at = slice + (j + 0.5f) * static_cast<float>(w - 2 * slice) / band;
            put(slice + j, std::clamp(static_cast<int>(at), 0, w - 1));
        }
    };
    // The top and bottom margins, each a strip of the panel's own rows.
    for (int part = 0; part < 2 && slice > 0; ++part) {
        const int top = part == 0 ? 0 : h - slice;
        PixelImage strip(w, slice);
        // Image rows count down from the top while the frame has y up, hence the subtraction from
        // fh: the first strip covers y from fh - slice to fh, the second from 0 to slice.
        Painter pt(strip, {0, fh - static_cast<float>(top + slice)}, {fw, fh - static_cast<float>(top)});
        PaintPanel(pt, w, h, radius, face, border, margin);
        for (int y = 0; y < slice; ++y) copyRow(strip, y, part == 0 ? y : slice + band + y);
    }
    // The middle, one row painted at each place the stretched band puts a row's centre.
    for (int i = 0; i < band; ++i) {
        const float at = slice + (i + 0.5f) * static_cast<float>(h - 2 * slice) / band;
        PixelImage row(w, 1);
        // A frame exactly one unit high keeps the row at panel scale. For h = 400, slice 60 and
        // band 8, the first row is centred 77.5 px below the top, so the frame spans y 322 to 323.
        Painter pt(row, {0, fh - at - 0.5f}, {fw, fh - at + 0.5f});
        PaintPanel(pt, w, h, radius, face, border, margin);
        copyRow(row, 0, slice + i);
    }
    return out;
}

PixelImage UiArt::ProgressTrack(int w, int h) {
    PixelImage img(w, h);
    Painter pt = PixelFrame(img);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    auto track = [&](Vec2 p) {
        return Sdf::RoundedBox(p, {fw / 2, fh / 2}, {fw / 2 - 0.5f, fh / 2 - 0.5f}, fh / 2);
    };
    pt.Fill(track, kShadow.WithAlpha(0.35f));
    // Inner shadow along the top makes it look recessed.
    pt.Shade([&](Vec2 p) { return track(p) + 1.0f; },
             [&](Vec2 p) { return kShadow.WithAlpha(0.25f * Sdf::SmoothStep(fh * 0.45f, fh, p.y)); });
    pt.Fill([&](Vec2 p) { return std::fabs(track(p) + 0.5f) - 0.6f; }, kWhite.WithAlpha(0.35f));
    return img;
}

PixelImage UiArt::ProgressFill(int w, int h, Color fill) {
    PixelImage img(w, h);
    Painter pt = PixelFrame(img);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float inset = std::max(2.0f, fh * 0.14f);
    // The corner radius equals the inset half height, so the ends are full half circles. At h = 40
    // the inset is 5.6 and the bar covers y 5.6 to 34.4, leaving the track visible around it.
    auto bar = [&](Vec2 p) {
        return Sdf::RoundedBox(p, {fw / 2, fh / 2}, {fw / 2 - inset, fh / 2 - inset}, fh / 2 - inset);
    };
    pt.Shade(bar, [&](Vec2 p) {
        return Color::Lerp(Lighter(fill, 0.25f), Darker(fill, 0.9f), Sdf::SmoothStep(fh, 0, p.y));
    });
    pt.Fill(
        [&](Vec2 p) {
            return Sdf::RoundedBox(p, {fw / 2, fh * 0.66f}, {fw / 2 - inset - fh * 0.2f, fh * 0.07f},
                                   fh * 0.07f);
        },
        kWhite.WithAlpha(0.45f), 1.5f);
    return img;
}

PixelImage UiArt::Switch(int w, int h, bool on) {
    PixelImage img(w, h);
    Painter pt = PixelFrame(img);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const Color bed = on ? Color::RGB8(92, 200, 108) : Color::RGB8(184, 192, 208);
    auto track = [&](Vec2 p) {
        return Sdf::RoundedBox(p, {fw / 2, fh / 2}, {fw / 2 - 1, fh / 2 - 1}, fh / 2 - 1);
    };
    pt.Fill(track, Darker(bed, 0.85f));
    pt.Fill([&](Vec2 p) { return track(p) + std::max(1.5f, fh * 0.05f); }, bed);
    const float kr = fh * 0.5f - std::max(3.0f, fh * 0.09f);
    // The knob sits half a height from the right end when on and from the left end when off,
    // concentric with the track's round end: x = 75 or 25 for a 100 x 50 switch.
    const Vec2 knob{on ? fw - fh / 2 : fh / 2, fh / 2};
    pt.Shadow([&](Vec2 p) { return Sdf::Circle(p, knob - Vec2(0, fh * 0.04f), kr); }, kShadow.WithAlpha(0.3f),
              fh * 0.06f);
    pt.Shade([&](Vec2 p) { return Sdf::Circle(p, knob, kr); },
             [&](Vec2 p) {
                 return Color::Lerp(kWhite, Color::RGB8(226, 232, 242),
                                    Sdf::SmoothStep(knob.y + kr, knob.y - kr, p.y));
             });
    return img;
}

PixelImage UiArt::Rays(int size, Color color, int count) {
    PixelImage img(size, size);
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Adding 0.5 measures from the pixel's centre, which keeps the rays symmetric for odd
            // and even sizes.
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float r = std::hypot(dx, dy) / c;
            if (r >= 1.0f) continue;
            const float a = std::atan2(dy, dx);
            // Wedges with soft sides, brightest half-way out, gone at the rim and in the middle.
            const float wedge = Sdf::SmoothStep(0.2f, 0.7f, 0.5f + 0.5f * std::cos(a * count));
            // Full strength lies between 0.35 and 0.55 of the radius; the zero below 0.08 hides
            // the middle, where wedges become too narrow to draw cleanly.
            const float radial = Sdf::SmoothStep(0.08f, 0.35f, r) * (1.0f - Sdf::SmoothStep(0.55f, 1.0f, r));
            img.Set(x, y, color.WithAlpha(color.a * wedge * radial));
        }
    }
    return img;
}
