// Procedural glass tubes. Each style is a small set of numbers (wall, corners, rim, tint) plus a few
// touches of its own; the pictures are drawn at 100 px per world unit in the tube's frame.
#include "art/TubeArt.h"

#include "art/Painter.h"

namespace {
constexpr float kHalf = TubeArt::kInnerHalfWidth;
constexpr float kBottom = TubeArt::kInnerBottom;
// Every style's pictures cover this part of the tube frame.
// (Deep enough below the water for a heavy flask foot or a round potion bottom.)
constexpr Vec2 kFrameMin{-0.70f, -4.34f};
constexpr Vec2 kFrameMax{0.70f, 0.64f};

const Color kInk{0.13f, 0.19f, 0.32f, 1.0f};  // outline and inner shadow: deep blue-grey, never black

enum class Style { Classic, Flask, Crystal, Lab, Potion, Bamboo, Frost, Capsule };

struct Shape {
    const char* name;
    Style style;
    float wall;    // glass thickness of the side walls
    float corner;  // inner bottom corner: radius, or chamfer length when `chamfer`
    bool chamfer;
    float baseExtra;    // extra glass under the bottom (a heavy base)
    float outerCorner;  // outer bottom corner radius (rounded styles)
    float mouthY;       // top of the glass (the opening), also the top of the inner polygon
    float rimBottom;    // the rim band spans rimBottom..mouthY
    float rimHalfWidth;
    float rimRadius;
    float flare;      // extra outer half width reached at the rim (a flask's lip)
    Color glassTint;  // colour of the glass itself
    float bodyAlpha;  // how much the body shows over the background
    float wallAlpha;
};

const Shape kShapes[] = {
    {"Classic",
     Style::Classic,
     0.055f,
     0.20f,
     false,
     0.0f,
     0.255f,
     0.52f,
     0.35f,
     0.67f,
     0.07f,
     0.0f,
     {0.93f, 0.97f, 1.0f, 1.0f},
     0.10f,
     0.46f},
    {"Flask",
     Style::Flask,
     0.05f,
     0.20f,
     false,
     0.22f,
     0.10f,
     0.52f,
     0.36f,
     0.67f,
     0.07f,
     0.035f,
     {0.86f, 1.0f, 0.97f, 1.0f},
     0.12f,
     0.44f},
    {"Crystal",
     Style::Crystal,
     0.07f,
     0.13f,
     true,
     0.0f,
     0.0f,
     0.52f,
     0.35f,
     0.665f,
     0.0f,
     0.0f,
     {0.95f, 0.93f, 1.0f, 1.0f},
     0.13f,
     0.50f},
    {"Lab",
     Style::Lab,
     0.045f,
     0.08f,
     false,
     0.0f,
     0.125f,
     0.48f,
     0.38f,
     0.668f,
     0.035f,
     0.043f,
     {0.95f, 0.98f, 1.0f, 1.0f},
     0.08f,
     0.42f},
    // A potion bottle: heavy round base, flared neck with a wide rolled lip, rose glass.
    {"Potion",
     Style::Potion,
     0.06f,
     0.20f,
     false,
     0.20f,
     0.62f,
     0.50f,
     0.32f,
     0.665f,
     0.09f,
     0.025f,
     {1.0f, 0.88f, 0.94f, 1.0f},
     0.14f,
     0.50f},
    // Green cane with a node at every slot and a square-cut top.
    {"Bamboo",
     Style::Bamboo,
     0.065f,
     0.10f,
     false,
     0.04f,
     0.12f,
     0.50f,
     0.40f,
     0.665f,
     0.015f,
     0.0f,
     {0.84f, 1.0f, 0.80f, 1.0f},
     0.12f,
     0.52f},
    // Frosted glass: a milky body, a thin flush rim and frost crystals round the mouth.
    {"Frost",
     Style::Frost,
     0.05f,
     0.16f,
     true,
     0.0f,
     0.0f,
     0.52f,
     0.44f,
     0.64f,
     0.0f,
     0.0f,
     {0.86f, 0.94f, 1.0f, 1.0f},
     0.22f,
     0.55f},
    // A capsule: round bottom and a slim golden collar.
    {"Capsule",
     Style::Capsule,
     0.045f,
     0.20f,
     false,
     0.14f,
     0.62f,
     0.50f,
     0.40f,
     0.655f,
     0.10f,
     0.0f,
     {1.0f, 0.95f, 0.80f, 1.0f},
     0.09f,
     0.46f},
};
constexpr int kShapeCount = static_cast<int>(sizeof(kShapes) / sizeof(kShapes[0]));

std::vector<Vec2> InnerPolygon(const Shape& s) {
    std::vector<Vec2> pts;
    const float top = s.mouthY;
    if (s.chamfer) {
        const float c = s.corner;
        pts = {{-kHalf, kBottom + c}, {-kHalf + c, kBottom}, {kHalf - c, kBottom},
               {kHalf, kBottom + c},  {kHalf, top},          {-kHalf, top}};
        return pts;
    }
    const float r = s.corner;
    constexpr int kSteps = 4;
    for (int i = 0; i <= kSteps; ++i) {  // bottom-left corner, 180 to 270 degrees
        const float a = (180.0f + 90.0f * i / kSteps) * kDeg2Rad;
        pts.push_back({-kHalf + r + r * std::cos(a), kBottom + r + r * std::sin(a)});
    }
    for (int i = 0; i <= kSteps; ++i) {  // bottom-right corner, 270 to 360 degrees
        const float a = (270.0f + 90.0f * i / kSteps) * kDeg2Rad;
        pts.push_back({kHalf - r + r * std::cos(a), kBottom + r + r * std::sin(a)});
    }
    pts.push_back({kHalf, top});
    pts.push_back({-kHalf, top});
    return pts;
}

// The inside of the glass continued upward past the mouth (an open-topped shape).
float InnerOpen(const Shape& s, Vec2 p) {
    const float tall = 3.0f;
    if (s.chamfer) {
        const float c = s.corner;
        // Distance to a box with cut corners: the box, and the cut planes at 45 degrees.
        const float box = Sdf::RoundedBox(p, {0, (kBottom + s.mouthY + tall) * 0.5f},
                                          {kHalf, (s.mouthY + tall - kBottom) * 0.5f}, 0.0f);
        const float cut = (std::fabs(p.x) - (kHalf - c) - (p.y - kBottom)) * 0.70710678f;
        return std::max(box, cut);
    }
    return Sdf::RoundedBox(p, {0, (kBottom + s.mouthY + tall) * 0.5f},
                           {kHalf, (s.mouthY + tall - kBottom) * 0.5f}, s.corner);
}

float Interior(const Shape& s, Vec2 p) {
    return std::max(InnerOpen(s, p), p.y - s.mouthY);
}

// How far the outside of the glass stands from the tube's axis at height y: each style's silhouette.
// The inside never changes (the water and its slots are the same in every style); only the glass
// around it takes the style's shape, within the 0.67 the tightest board spacing leaves.
float OuterHalf(const Shape& s, float y) {
    const float side = kHalf + s.wall;
    switch (s.style) {
        case Style::Flask:
            // A wide, heavy base narrowing to a slim neck.
            return side + (0.67f - side) * (1.0f - Sdf::SmoothStep(-3.3f, -1.2f, y));
        case Style::Potion: {
            // A round belly, shoulders and a narrow neck under the rolled lip.
            const float belly = 0.67f, neck = kHalf + 0.032f;
            return neck + (belly - neck) * (1.0f - Sdf::SmoothStep(-0.75f, -0.05f, y));
        }
        case Style::Bamboo: {
            // A cane: a little narrower between the nodes, swelling at each node.
            float w = side - 0.015f;
            for (int i = 1; i <= 4; ++i) {
                const float d = (y - (kBottom + i)) / 0.07f;
                w += 0.035f * std::exp(-d * d);
            }
            return w;
        }
        case Style::Crystal:
            // Cut glass: wider toward the top, like a tumbler.
            return kHalf + 0.04f + (0.668f - kHalf - 0.04f) * Sdf::SmoothStep(-4.0f, 0.3f, y);
        case Style::Frost:
            // A gentle barrel, fullest in the middle.
            return side + 0.032f * std::exp(-((y + 1.8f) * (y + 1.8f)) / 1.6f);
        case Style::Lab:
            // A slim test tube whose lip flares out to pour from.
            return side;
        case Style::Capsule:
            // Two halves, the upper one a cap slid over the lower one.
            return side + 0.035f * Sdf::SmoothStep(-1.72f, -1.66f, y);
        default:
            return side;
    }
}

float Outer(const Shape& s, Vec2 p) {
    if (s.flare > 0) {
        // Widen the silhouette smoothly over the top of the tube.
        const float t = Sdf::SmoothStep(-0.6f, s.rimBottom, p.y);
        const float side = OuterHalf(s, p.y);
        p.x *= side / (side + s.flare * t);
    }
    float d;
    if (s.chamfer) {
        d = InnerOpen(s, p) - (OuterHalf(s, p.y) - kHalf);
    } else {
        const float bottom = kBottom - s.wall - s.baseExtra, top = s.mouthY + 3.0f;
        d = Sdf::RoundedBox(p, {0, (bottom + top) * 0.5f}, {OuterHalf(s, p.y), (top - bottom) * 0.5f},
                            s.outerCorner);
    }
    return std::max(d, p.y - s.rimBottom - 0.03f);
}

float Wall(const Shape& s, Vec2 p) {
    return std::max(Outer(s, p), -InnerOpen(s, p));
}

float Rim(const Shape& s, Vec2 p) {
    const float hh = (s.mouthY - s.rimBottom) * 0.5f;
    const Vec2 c{0, s.rimBottom + hh};
    if (s.style == Style::Crystal) {
        // A square collar with bevelled corners.
        const float box = Sdf::RoundedBox(p, c, {s.rimHalfWidth, hh}, 0.0f);
        const float bevel = (std::fabs(p.x) - s.rimHalfWidth + 0.035f + std::fabs(p.y - c.y) - hh) * 0.7071f;
        return std::max(box, bevel);
    }
    const float r = s.style == Style::Flask ? hh : s.rimRadius;  // the flask's lip is rolled
    return Sdf::RoundedBox(p, c, {s.rimHalfWidth, hh}, r);
}

float RimOutline(const Shape& s, Vec2 p) {
    return std::fabs(Rim(s, p)) - 0.006f;
}

void DrawBack(const Shape& s, PixelImage& img) {
    Painter pt(img, kFrameMin, kFrameMax);
    const Color tint = s.glassTint;
    // The body: nearly clear in the middle, denser toward the walls where the light crosses more glass.
    pt.Shade([&](Vec2 p) { return Interior(s, p); },
             [&](Vec2 p) {
                 const float e = std::fabs(p.x) / kHalf;
                 const float v = Sdf::SmoothStep(kBottom, s.mouthY, p.y);
                 return tint.WithAlpha(s.bodyAlpha * (0.65f + 0.9f * e * e * e) * (1.05f - 0.2f * v));
             });
    // The back of the rim, seen through the opening.
    pt.Fill([&](Vec2 p) { return std::max(Rim(s, p), std::fabs(p.x) - kHalf); }, tint.WithAlpha(0.10f));
}

void DrawFront(const Shape& s, PixelImage& img) {
    Painter pt(img, kFrameMin, kFrameMax);
    const Color tint = s.glassTint;
    const Color white{1, 1, 1, 1};

    // Inner shadow: a soft darkening along the inside of the walls and the bottom, which also makes the
    // water look round.
    pt.Shade([&](Vec2 p) { return Interior(s, p); },
             [&](Vec2 p) {
                 const float in = -InnerOpen(s, p);
                 const float side = p.x > 0 ? 1.0f : 0.7f;
                 const float a = 0.16f * side * (1.0f - Sdf::SmoothStep(0.0f, 0.17f, in));
                 return kInk.WithAlpha(a);
             });

    // The glass walls, a little brighter at the top and on the lit (left) side.
    pt.Shade([&](Vec2 p) { return Wall(s, p); },
             [&](Vec2 p) {
                 const float lit = p.x < 0 ? 1.0f : 0.8f;
                 const float v = Sdf::SmoothStep(kBottom - 0.1f, s.mouthY, p.y);
                 // Thick glass (a heavy base, a belly, a node) looks denser, so the shape reads.
                 const float thick = std::clamp((-InnerOpen(s, p) - s.wall) / 0.12f, 0.0f, 1.0f);
                 return tint.WithAlpha(
                     std::min(1.0f, s.wallAlpha * lit * (0.85f + 0.25f * v) * (1.0f + 0.45f * thick)));
             });

    // Style touches on the body.
    if (s.style == Style::Crystal) {
        // Flat facets: a bright band on the left, a dimmer one on the right, like a cut prism.
        pt.Fill(
            [&](Vec2 p) {
                return std::max(Interior(s, p), Sdf::RoundedBox(p, {-0.47f, -1.8f}, {0.07f, 3.0f}, 0.0f));
            },
            white.WithAlpha(0.10f));
        pt.Fill(
            [&](Vec2 p) {
                return std::max(Interior(s, p), Sdf::RoundedBox(p, {0.50f, -1.8f}, {0.05f, 3.0f}, 0.0f));
            },
            white.WithAlpha(0.06f));
        pt.Fill(
            [&](Vec2 p) {
                return std::max(Interior(s, p), Sdf::RoundedBox(p, {0.44f, -1.8f}, {0.004f, 3.0f}, 0.0f));
            },
            white.WithAlpha(0.22f));
    }
    if (s.style == Style::Lab) {
        // Graduation marks at the slot heights on the right, half marks between them.
        for (int i = 0; i < 8; ++i) {
            const float y = kBottom + 0.5f + 0.5f * i;
            const bool whole = i % 2 == 1;
            const float len = whole ? 0.16f : 0.08f;
            pt.Fill(
                [&](Vec2 p) {
                    return Sdf::Capsule(p, {kHalf - 0.04f - len, y}, {kHalf - 0.04f, y}, 0.011f);
                },
                white.WithAlpha(whole ? 0.55f : 0.4f));
        }
    }

    if (s.style == Style::Bamboo) {
        // Nodes: a raised ring across the cane between the slots.
        for (int i = 1; i < 4; ++i) {
            const float y = kBottom + i;
            pt.Fill([&](Vec2 p) { return std::max(Wall(s, p) - 0.008f, std::fabs(p.y - y) - 0.022f); },
                    Color{0.55f, 0.72f, 0.40f, 0.75f});
            pt.Fill(
                [&](Vec2 p) {
                    return Sdf::Capsule(p, {-kHalf - s.wall, y + 0.03f}, {kHalf + s.wall, y + 0.03f}, 0.008f);
                },
                white.WithAlpha(0.35f));
        }
    }
    if (s.style == Style::Potion) {
        // Two thin bands round the neck.
        for (float y : {-0.05f, 0.08f})
            pt.Fill([&](Vec2 p) { return std::max(Wall(s, p), std::fabs(p.y - y) - 0.014f); },
                    Color{0.85f, 0.45f, 0.62f, 0.7f});
    }
    if (s.style == Style::Frost) {
        // Frost crystals creeping down from the mouth, thinning out with depth.
        for (int i = 0; i < 9; ++i) {
            const float x = -kHalf + 0.08f + 0.13f * i;
            const float len = 0.10f + 0.09f * ((i * 7) % 4);
            const float y0 = s.rimBottom - 0.02f;
            pt.Fill(
                [&](Vec2 p) {
                    return Sdf::Capsule(p, {x, y0}, {x + 0.02f, y0 - len}, 0.012f);
                },
                white.WithAlpha(0.55f));
            pt.Fill(
                [&](Vec2 p) {
                    return Sdf::Circle(p, {x + 0.02f, y0 - len}, 0.022f);
                },
                white.WithAlpha(0.5f));
        }
    }
    if (s.style == Style::Capsule) {
        // A gold collar line just under the rim.
        pt.Fill([&](Vec2 p) { return std::max(Wall(s, p), std::fabs(p.y - (s.rimBottom - 0.06f)) - 0.016f); },
                Color{0.86f, 0.66f, 0.26f, 0.8f});
    }

    // Outline: a thin dark line on the outside so the tube reads on light backgrounds, and a light one
    // on the inside so it reads on dark ones and over water.
    pt.Fill([&](Vec2 p) { return std::fabs(Outer(s, p)) - 0.007f; }, kInk.WithAlpha(0.45f));
    pt.Fill([&](Vec2 p) { return std::max(std::fabs(InnerOpen(s, p)) - 0.006f, p.y - s.rimBottom); },
            white.WithAlpha(0.45f));

    // Highlight stripe down the lit side, fading out toward both ends, with a faint companion.
    auto fade = [&](float y, float y0, float y1) {
        return Sdf::SmoothStep(y0, y0 + 0.7f, y) * (1.0f - Sdf::SmoothStep(y1 - 0.5f, y1, y));
    };
    const float hx = s.style == Style::Crystal ? -0.43f : -0.40f;
    const float y0 = kBottom + 0.35f, y1 = s.rimBottom - 0.12f;
    // Stripes have a rounded light profile across them rather than flat edges.
    auto stripe = [&](float x, float ya, float yb, float halfW, float alpha) {
        pt.SetBounds({x - halfW - 0.05f, ya - halfW - 0.05f}, {x + halfW + 0.05f, yb + halfW + 0.05f});
        pt.Shade(
            [&](Vec2 p) {
                return Sdf::Capsule(p, {x, ya}, {x, yb}, halfW);
            },
            [&](Vec2 p) {
                const float u = std::clamp(std::fabs(p.x - x) / halfW, 0.0f, 1.0f);
                return white.WithAlpha(alpha * fade(p.y, ya, yb) * (1.0f - u * u));
            },
            1.0f);
        pt.ClearBounds();
    };
    stripe(hx, y0, y1, 0.05f, 0.75f);
    stripe(hx + 0.11f, y0 + 0.6f, y1 - 0.5f, 0.016f, 0.40f);
    // A soft reflection on the shaded side.
    stripe(0.45f, -3.1f, -0.4f, 0.025f, 0.22f);
    // A glint where the bottom curves.
    if (!s.chamfer) {
        pt.Fill(
            [&](Vec2 p) {
                return Sdf::Arc(p, {-kHalf + s.corner + 0.02f, kBottom + s.corner + 0.02f}, s.corner, 200.0f,
                                250.0f, 0.012f);
            },
            white.WithAlpha(0.45f), 1.5f);
    } else {
        pt.Fill(
            [&](Vec2 p) {
                return Sdf::Capsule(p, {-kHalf + 0.02f, kBottom + 0.16f}, {-kHalf + 0.15f, kBottom + 0.03f},
                                    0.012f);
            },
            white.WithAlpha(0.45f), 1.5f);
    }

    // The rim: denser glass over the sides, lighter over the opening, a bright line along its top.
    pt.Shade([&](Vec2 p) { return Rim(s, p); },
             [&](Vec2 p) {
                 const float side = Sdf::SmoothStep(kHalf - 0.05f, kHalf + 0.03f, std::fabs(p.x));
                 const float lit = p.x < 0 ? 1.0f : 0.85f;
                 return tint.WithAlpha((0.40f + 0.35f * side) * lit);
             });
    pt.Fill([&](Vec2 p) { return RimOutline(s, p); }, kInk.WithAlpha(0.45f));
    const float hh = (s.mouthY - s.rimBottom) * 0.5f;
    pt.Fill(
        [&](Vec2 p) {
            return Sdf::Capsule(p, {-s.rimHalfWidth + 0.08f, s.mouthY - hh * 0.55f},
                                {s.rimHalfWidth - 0.25f, s.mouthY - hh * 0.55f}, 0.012f);
        },
        white.WithAlpha(0.65f), 1.5f);
    if (s.style == Style::Crystal) {
        // A tiny four-pointed sparkle on the collar.
        const Vec2 c{-0.50f, s.mouthY - hh};
        pt.SetEveryPixel(true);  // the star's value grows five times faster than its distance
        pt.Fill(
            [&](Vec2 p) {
                const Vec2 q = p - c;
                const float ax = std::fabs(q.x), ay = std::fabs(q.y);
                return std::min(std::max(ax * 5.0f + ay, 0.0f), std::max(ay * 5.0f + ax, 0.0f)) - 0.06f;
            },
            white.WithAlpha(0.9f), 1.2f);
        pt.SetEveryPixel(false);
    }
}
}  // namespace

int TubeArt::StyleCount() {
    return kShapeCount;
}

const char* TubeArt::StyleName(int id) {
    return kShapes[std::clamp(id, 0, kShapeCount - 1)].name;
}

TubeStyleArt TubeArt::MakeStyle(int id, bool pictures) {
    const Shape& s = kShapes[std::clamp(id, 0, kShapeCount - 1)];
    TubeStyleArt art;
    art.name = s.name;
    art.pixelsPerUnit = kPixelsPerUnit;
    art.glassSize = kFrameMax - kFrameMin;
    art.glassCenter = (kFrameMin + kFrameMax) * 0.5f;
    const int w = static_cast<int>(std::lround(art.glassSize.x * kPixelsPerUnit));
    const int h = static_cast<int>(std::lround(art.glassSize.y * kPixelsPerUnit));
    if (pictures) {
        art.back = PixelImage(w, h);
        art.shine = PixelImage(w, h);
        DrawBack(s, art.back);
        DrawFront(s, art.shine);
        art.glass = art.back;
        art.glass.Draw(art.shine, 0, 0);
    }
    art.innerPolygon = InnerPolygon(s);
    const float lipX = kHalf + s.wall * 0.5f;
    art.tops[0] = {lipX, s.mouthY};
    art.tops[1] = {-lipX, s.mouthY};
    art.bottoms[0] = {kHalf, kBottom};
    art.bottoms[1] = {-kHalf, kBottom};
    art.width = 2.0f * kHalf;
    float widest = std::max(s.rimHalfWidth, OuterHalf(s, s.rimBottom) + s.flare);
    for (float y = kBottom; y < s.rimBottom; y += 0.01f) widest = std::max(widest, OuterHalf(s, y));
    art.outerWidth = 2.0f * widest;
    return art;
}

PixelImage TubeArt::MakePreview(int id, const std::vector<Color>& bands) {
    const Shape& s = kShapes[std::clamp(id, 0, kShapeCount - 1)];
    const Vec2 size = kFrameMax - kFrameMin;
    PixelImage img(static_cast<int>(std::lround(size.x * kPixelsPerUnit)),
                   static_cast<int>(std::lround(size.y * kPixelsPerUnit)));
    DrawBack(s, img);
    Painter pt(img, kFrameMin, kFrameMax);
    const int n = std::min<int>(4, static_cast<int>(bands.size()));
    for (int k = 0; k < n; ++k) {
        const float y0 = kBottom + k, y1 = y0 + 1;
        pt.Fill(
            [&](Vec2 p) {
                return std::max(Interior(s, p),
                                Sdf::RoundedBox(p, {0, (y0 + y1) * 0.5f}, {1.0f, 0.5f}, 0.0f));
            },
            bands[k]);
    }
    PixelImage front(img.width, img.height);
    DrawFront(s, front);
    img.Draw(front, 0, 0);
    return img;
}

std::vector<TubeStyleArt> TubeArt::MakeAll() {
    std::vector<TubeStyleArt> all;
    for (int i = 0; i < kShapeCount; ++i) all.push_back(MakeStyle(i));
    return all;
}
