// Icon shapes. Strokes are about 0.16 design units thick so the icons stay bold and friendly at
// button sizes; arrows end in round-cornered heads.
#include "art/Icons.h"

#include <algorithm>
#include <vector>

#include "art/Painter.h"

namespace {
constexpr float kStroke = 0.10f;  // half thickness of line icons

// Unit vector at an angle in degrees, counter-clockwise from the right with y up: 0 gives (1, 0)
// and 90 gives (0, 1).
Vec2 Dir(float deg) {
    return {std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)};
}

// Triangular arrowhead with its tip at `tip`, pointing along `dir`.
float Head(Vec2 p, Vec2 tip, Vec2 dir, float len, float halfWidth) {
    // `dir` turned a quarter turn counter-clockwise. `dir` must have length 1, or `len` and
    // `halfWidth` would be scaled along with it.
    const Vec2 n{-dir.y, dir.x};
    const Vec2 back = tip - dir * len;
    // Taking 0.03 off the distance grows the triangle by that much on every side and rounds its
    // corners; the other polygons here are softened the same way.
    return Sdf::Polygon(p, {tip, back + n * halfWidth, back - n * halfWidth}) - 0.03f;
}

// Arc from a0 to a1 (counter-clockwise) with an arrowhead at one end.
float ArcArrow(Vec2 p, Vec2 c, float r, float a0, float a1, bool headAtEnd) {
    const float arc = Sdf::Arc(p, c, r, a0, a1, kStroke);
    // The head sits on a1 and points onward counter-clockwise, or on a0 and points back clockwise,
    // so one counter-clockwise arc serves for both turning directions.
    const float at = headAtEnd ? a1 : a0;
    // The tangent pointing away from the arc at that end.
    const Vec2 t = headAtEnd ? Vec2(-Dir(at).y, Dir(at).x) : Vec2(Dir(at).y, -Dir(at).x);
    const Vec2 base = c + Dir(at) * r;
    // The smaller of two distances is the union of the shapes. The tip lies 0.28 past the arc's
    // end and the head is 0.46 long, so its back is 0.18 behind that end and no gap shows between
    // line and head.
    return std::min(arc, Head(p, base + t * 0.28f, t, 0.46f, 0.31f));
}

float Rewind(Vec2 p) {
    // A hook-shaped undo arrow: an arc running counter-clockwise over the top, head at the left.
    return ArcArrow(p, {0.05f, -0.12f}, 0.52f, -40.0f, 150.0f, true);
}

// The end is written as 60 + 360 to keep it above the start: the arc sweeps 300 degrees, from 120
// to 420, and leaves a 60 degree gap centred at the top.
float Replay(Vec2 p) {
    // Nearly a full circle turning clockwise, head at the top pointing right.
    return ArcArrow(p, {0, -0.04f}, 0.55f, 120.0f, 60.0f + 360.0f, false);
}

float Next(Vec2 p) {
    // The shaft runs on to x = 0.25 while the head begins at 0.70 - 0.55 = 0.15, so the two
    // overlap. Previous mirrors this shape, so a change here moves both arrows.
    const float shaft = Sdf::Capsule(p, {-0.62f, 0}, {0.25f, 0}, 0.12f);
    return std::min(shaft, Head(p, {0.70f, 0}, {1, 0}, 0.55f, 0.48f));
}

float Fast(Vec2 p) {
    // Two rounded arrowheads side by side, as on a player's fast-forward button.
    const float first = Sdf::Polygon(p, {{-0.68f, 0.50f}, {-0.68f, -0.50f}, {0.02f, 0}}) - 0.08f;
    // The first arrowhead moved right by 0.66. With the rounding, its blunt side overlaps the
    // first one's tip, so the pair reads as one shape.
    const float second = Sdf::Polygon(p, {{-0.02f, 0.50f}, {-0.02f, -0.50f}, {0.68f, 0}}) - 0.08f;
    return std::min(first, second);
}

float Play(Vec2 p) {
    // The corners average to about x = -0.05, close to the centre, so the triangle looks balanced
    // on a disc although it reaches further right than left.
    return Sdf::Polygon(p, {{-0.38f, 0.58f}, {-0.38f, -0.58f}, {0.62f, 0}}) - 0.08f;
}

float Close(Vec2 p) {
    return std::min(Sdf::Capsule(p, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.13f),
                    Sdf::Capsule(p, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.13f));
}

float Settings(Vec2 p) {
    const float r = p.Length();
    float ang = std::atan2(p.y, p.x);
    // Eight rounded teeth around a ring with a hole.
    const float sector = 2 * 3.14159265f / 8;
    // Folds every direction into the 45 degree sector around the x axis, so one tooth stands for
    // eight. Adding 8.5 sectors keeps the argument positive, as fmod would keep a minus sign. A
    // point at 100 degrees becomes 482.5, leaves 32.5 after fmod and ends at 10: it lies 10
    // degrees past the tooth at 90.
    ang = std::fmod(ang + sector * 8.5f, sector) - sector * 0.5f;
    const Vec2 q{r * std::cos(ang), r * std::sin(ang)};
    const float tooth = Sdf::RoundedBox(q, {0.64f, 0}, {0.16f, 0.14f}, 0.06f);
    const float body = Sdf::Circle(p, {0, 0}, 0.56f);
    // The hole is cut last, after the teeth have been blended into the disc, so the blend cannot
    // soften its rim.
    return Sdf::Subtract(Sdf::SmoothUnion(body, tooth, 0.05f), Sdf::Circle(p, {0, 0}, 0.22f));
}

float Shop(Vec2 p) {
    const float bag =
        Sdf::Polygon(p, {{-0.62f, 0.22f}, {0.62f, 0.22f}, {0.70f, -0.72f}, {-0.70f, -0.72f}}) - 0.07f;
    const float handle = Sdf::Arc(p, {0, 0.28f}, 0.30f, 0.0f, 180.0f, 0.08f);
    // Set at the handle's radius of 0.30, straight below the points where it meets the bag.
    const float holes =
        std::min(Sdf::Circle(p, {-0.30f, 0.05f}, 0.07f), Sdf::Circle(p, {0.30f, 0.05f}, 0.07f));
    return Sdf::Subtract(std::min(bag, handle), holes);
}

float Video(Vec2 p) {
    const float body = Sdf::RoundedBox(p, {-0.18f, 0}, {0.52f, 0.42f}, 0.14f);
    // The triangle's point at x = 0.30 lies just inside the body, whose right edge is at 0.34,
    // which joins the lens to it.
    const float lens = Sdf::Polygon(p, {{0.30f, 0.0f}, {0.78f, 0.36f}, {0.78f, -0.36f}}) - 0.05f;
    const float play = Sdf::Polygon(p, {{-0.32f, 0.2f}, {-0.32f, -0.2f}, {0.0f, 0}}) - 0.02f;
    return Sdf::Subtract(std::min(body, lens), play);
}

float AddTube(Vec2 p) {
    // A test tube outline and a plus badge on its upper right.
    const float outer = Sdf::RoundedBox(p, {-0.22f, -0.08f}, {0.26f, 0.76f}, 0.24f);
    // The absolute value turns the solid box into a wall 0.15 thick, centred 0.04 inside the
    // outline. The max is an intersection that cuts off everything above y = 0.62, which opens the
    // tube at the top.
    const float tube = std::max(std::fabs(outer + 0.04f) - 0.075f, p.y - 0.62f);
    const float lip = Sdf::RoundedBox(p, {-0.22f, 0.66f}, {0.36f, 0.08f}, 0.06f);
    const float water = Sdf::RoundedBox(p, {-0.22f, -0.34f}, {0.12f, 0.38f}, 0.12f);
    const float plus = std::min(Sdf::Capsule(p, {0.55f, 0.05f}, {0.55f, 0.55f}, 0.09f),
                                Sdf::Capsule(p, {0.30f, 0.30f}, {0.80f, 0.30f}, 0.09f));
    // Clears room around the badge: the plus reaches 0.25 + 0.09 = 0.34 from its centre, so a ring
    // of 0.06 stays empty. It must be cut from the tube before the plus is added, or the plus
    // would vanish too.
    const float gap = Sdf::Circle(p, {0.55f, 0.30f}, 0.40f);
    return std::min(Sdf::Subtract(std::min({tube, lip, water}), gap), plus);
}

float Music(Vec2 p) {
    // Squeezing x by 0.85 widens the heads into ovals, 0.20 / 0.85 = 0.235 to each side, and moves
    // their centres out to x = -0.49 and 0.26. The distance can only come out too short, not too
    // long.
    const float heads = std::min(Sdf::Circle(Vec2(p.x * 0.85f, p.y), {-0.42f, -0.50f}, 0.20f),
                                 Sdf::Circle(Vec2(p.x * 0.85f, p.y), {0.22f, -0.36f}, 0.20f));
    const float stems = std::min(Sdf::Capsule(p, {-0.33f, -0.48f}, {-0.33f, 0.52f}, 0.07f),
                                 Sdf::Capsule(p, {0.43f, -0.34f}, {0.43f, 0.66f}, 0.07f));
    // Heads, stems and beam all rise by 0.14 from the left note to the right one; change them
    // together.
    const float beam =
        Sdf::Polygon(p, {{-0.40f, 0.42f}, {0.50f, 0.56f}, {0.50f, 0.80f}, {-0.40f, 0.66f}}) - 0.02f;
    return std::min({heads, stems, beam});
}

float Sound(Vec2 p) {
    const float box = Sdf::RoundedBox(p, {-0.52f, 0}, {0.16f, 0.22f}, 0.05f);
    const float cone =
        Sdf::Polygon(p, {{-0.45f, 0.22f}, {0.0f, 0.55f}, {0.0f, -0.55f}, {-0.45f, -0.22f}}) - 0.04f;
    // Both waves share one centre, so they run parallel: the inner covers radii 0.23 to 0.37, the
    // outer 0.51 to 0.65.
    const float w1 = Sdf::Arc(p, {0.02f, 0}, 0.30f, -45.0f, 45.0f, 0.07f);
    const float w2 = Sdf::Arc(p, {0.02f, 0}, 0.58f, -48.0f, 48.0f, 0.07f);
    return std::min({box, cone, w1, w2});
}

float Vibration(Vec2 p) {
    const float phone = Sdf::RoundedBox(p, {0, 0}, {0.30f, 0.56f}, 0.10f);
    const float screen = Sdf::RoundedBox(p, {0, 0.04f}, {0.19f, 0.38f}, 0.04f);
    const float body = Sdf::Subtract(phone, screen);
    // Starts larger than any distance in the design square, so the first bar replaces it.
    float shakes = 1e9f;
    for (int s = -1; s <= 1; s += 2) {
        const float x = s * 0.50f;
        shakes = std::min(shakes, Sdf::Capsule(p, {x, -0.26f}, {x, 0.26f}, 0.06f));
        shakes = std::min(shakes, Sdf::Capsule(p, {s * 0.72f, -0.14f}, {s * 0.72f, 0.14f}, 0.06f));
    }
    return std::min(body, shakes);
}

float Lock(Vec2 p) {
    const float body = Sdf::RoundedBox(p, {0, -0.28f}, {0.50f, 0.40f}, 0.12f);
    const float shackle = std::max(Sdf::Arc(p, {0, 0.18f}, 0.30f, 0.0f, 180.0f, 0.085f), -p.y - 0.1f);
    // The legs continue the shackle's ends at its own thickness down to y = 0.05, below the body's
    // top at 0.12, so the lock looks closed.
    const float legs = std::min(Sdf::Capsule(p, {-0.30f, 0.18f}, {-0.30f, 0.05f}, 0.085f),
                                Sdf::Capsule(p, {0.30f, 0.18f}, {0.30f, 0.05f}, 0.085f));
    const float keyhole =
        std::min(Sdf::Circle(p, {0, -0.22f}, 0.10f), Sdf::Capsule(p, {0, -0.22f}, {0, -0.44f}, 0.045f));
    return Sdf::Subtract(std::min({body, shackle, legs}), keyhole);
}

// Both strokes share the corner point and the radius, which makes the bend round and seamless.
float Check(Vec2 p) {
    return std::min(Sdf::Capsule(p, {-0.55f, 0.02f}, {-0.16f, -0.40f}, 0.13f),
                    Sdf::Capsule(p, {-0.16f, -0.40f}, {0.60f, 0.45f}, 0.13f));
}

float Home(Vec2 p) {
    const float roof = Sdf::Polygon(p, {{0, 0.70f}, {0.72f, 0.06f}, {-0.72f, 0.06f}}) - 0.05f;
    const float house = Sdf::RoundedBox(p, {0, -0.30f}, {0.48f, 0.40f}, 0.06f);
    // Reaches down to y = -0.72, just past the house's bottom at -0.70, so the doorway is open
    // below and leaves no sill.
    const float door = Sdf::RoundedBox(p, {0, -0.46f}, {0.15f, 0.26f}, 0.05f);
    return Sdf::Subtract(std::min(roof, house), door);
}

float Hint(Vec2 p) {
    // A bulb: a round glass narrowing into a neck, a screw base of two bands, and three short rays.
    const float glass = Sdf::SmoothUnion(Sdf::Circle(p, {0, 0.22f}, 0.42f),
                                         Sdf::RoundedBox(p, {0, -0.22f}, {0.2f, 0.16f}, 0.08f), 0.18f);
    const float base = std::min(Sdf::RoundedBox(p, {0, -0.50f}, {0.19f, 0.055f}, 0.05f),
                                Sdf::RoundedBox(p, {0, -0.66f}, {0.14f, 0.05f}, 0.05f));
    const float shine = Sdf::Arc(p, {0, 0.22f}, 0.25f, 100.0f, 160.0f, 0.06f);
    // The rays start 0.6 from the glass's centre, clear of its 0.42 radius. The upright one ends
    // at 0.22 + 0.78 + 0.06 = 1.06, outside the design square but within the area Glyph paints.
    float rays = 1e9f;
    for (float deg : {150.0f, 90.0f, 30.0f})
        rays = std::min(rays, Sdf::Capsule(p, Vec2{0, 0.22f} + Dir(deg) * 0.6f,
                                           Vec2{0, 0.22f} + Dir(deg) * 0.78f, 0.06f));
    // The shine is cut from the glass alone; the base and rays are joined afterwards.
    return std::min({Sdf::Subtract(glass, shine), base, rays});
}

// The picture for IconKind::Symbols.
float Shapes(Vec2 p) {
    const float circle = Sdf::Circle(p, {-0.36f, 0.34f}, 0.28f);
    const float triangle = Sdf::Polygon(p, {{0.36f, 0.66f}, {0.68f, 0.08f}, {0.04f, 0.08f}}) - 0.03f;
    const float square = Sdf::RoundedBox(p, {0, -0.40f}, {0.30f, 0.30f}, 0.05f);
    return std::min({circle, triangle, square});
}
float Star(Vec2 p) {
    // Five points; a polygon's distance is exact, so the painter's tile skipping holds.
    std::vector<Vec2> points;
    for (int k = 0; k < 10; ++k) {
        // Even corners are the tips and odd ones the notches, 36 degrees apart, beginning with a
        // tip straight up. The shift down by 0.05 makes up for the lower tips reaching less far
        // than the top one.
        const float r = k % 2 == 0 ? 0.86f : 0.38f;
        points.push_back(Dir(90.0f + 36.0f * static_cast<float>(k)) * r + Vec2{0, -0.05f});
    }
    return Sdf::Polygon(p, points) - 0.06f;
}

float Levels(Vec2 p) {
    float d = 1e9f;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            d = std::min(
                d, Sdf::RoundedBox(
                       p, {-0.34f + 0.68f * static_cast<float>(col), 0.34f - 0.68f * static_cast<float>(row)},
                       {0.25f, 0.25f}, 0.09f));
    return d;
}

float Calendar(Vec2 p) {
    const float page = Sdf::RoundedBox(p, {0, -0.08f}, {0.66f, 0.6f}, 0.12f);
    // The window cut out of the page sits low: it leaves a header 0.38 high, but only 0.14 below
    // and 0.16 at the sides. The day is added after the cut, so it shows inside the window.
    const float band = Sdf::RoundedBox(p, {0, -0.2f}, {0.5f, 0.34f}, 0.05f);
    const float rings = std::min(Sdf::Capsule(p, {-0.32f, 0.5f}, {-0.32f, 0.72f}, 0.08f),
                                 Sdf::Capsule(p, {0.32f, 0.5f}, {0.32f, 0.72f}, 0.08f));
    const float day = Sdf::RoundedBox(p, {0.18f, -0.34f}, {0.15f, 0.13f}, 0.04f);
    return std::min({Sdf::Subtract(page, band), rings, day});
}
}  // namespace

// The switch has no default, so compilers that check enum switches can point out an icon without a
// shape. Such a value gets a huge distance, which means outside everywhere, and nothing is drawn.
float Icons::Distance(IconKind icon, Vec2 p) {
    switch (icon) {
        case IconKind::Rewind:
            return Rewind(p);
        case IconKind::AddTube:
            return AddTube(p);
        case IconKind::Replay:
            return Replay(p);
        case IconKind::Next:
            return Next(p);
        case IconKind::Settings:
            return Settings(p);
        case IconKind::Shop:
            return Shop(p);
        case IconKind::Video:
            return Video(p);
        case IconKind::Close:
            return Close(p);
        case IconKind::Music:
            return Music(p);
        case IconKind::Sound:
            return Sound(p);
        case IconKind::Vibration:
            return Vibration(p);
        case IconKind::Lock:
            return Lock(p);
        case IconKind::Check:
            return Check(p);
        case IconKind::Play:
            return Play(p);
        case IconKind::Home:
            return Home(p);
        case IconKind::Hint:
            return Hint(p);
        case IconKind::Symbols:
            return Shapes(p);
        case IconKind::Fast:
            return Fast(p);
        case IconKind::Star:
            return Star(p);
        case IconKind::Levels:
            return Levels(p);
        case IconKind::Calendar:
            return Calendar(p);
        case IconKind::Previous:
            // Mirroring x keeps distances unchanged, so the flipped arrow is as exact as Next
            // itself.
            return Next({-p.x, p.y});
    }
    return 1e9f;
}

PixelImage Icons::Glyph(IconKind icon, int size, Color color) {
    PixelImage img(size, size);
    // Maps 2.2 design units onto `size` pixels, 0.1 more than the design square on each side. At
    // 110 px a unit is 50 px and the margin 5 px.
    Painter pt(img, {-1.1f, -1.1f}, {1.1f, 1.1f});
    pt.Fill([icon](Vec2 p) { return Distance(icon, p); }, color);
    return img;
}

const char* Icons::Name(IconKind icon) {
    // In the order of IconKind, which is used as the index. kCount is taken from Previous, so that
    // must stay the last icon; a name left out at the end would be a null pointer, not an error.
    static const char* const names[kCount] = {"rewind", "addtube", "replay",   "next",    "settings",  "shop",
                                              "video",  "close",   "music",    "sound",   "vibration", "lock",
                                              "check",  "play",    "home",     "hint",    "symbols",   "fast",
                                              "star",   "levels",  "calendar", "previous"};
    const int i = static_cast<int>(icon);
    // A value cast from a number outside the enum gives "?" instead of reading past the table.
    return i >= 0 && i < kCount ? names[i] : "?";
}
