// Image: the geometry of pictures, nine-slices, fills and rounded colour panels.
#include "engine/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Canvas.h"
#include "engine/DrawList.h"

// Turns a sprite or a plain colour into triangles in screen space. Populate picks the path: a
// textured Sliced image goes to DrawSliced with its full rectangle, while the rest is
// aspect-fitted and cut by the fill first, then drawn as a rounded polygon or one quad. The paths
// share one colour from DrawColor and map points through `toScreen` before adding to the DrawList.
// SetNativeSize stands apart: it resizes the rectangle and does nothing without a texture.
void Image::SetNativeSize() {
    if (!sprite.texture) return;
    if (auto* rt = rectTransform())
        rt->SetSize(
            {static_cast<float>(sprite.texture->width()), static_cast<float>(sprite.texture->height())});
}

void Image::Populate(DrawList& list, const Affine2& toScreen, const Rect& rectIn, float alpha) {
    const Color c = DrawColor(alpha);
    // The size test also keeps the aspect division below from dividing by zero.
    if (c.a <= 0.0f || rectIn.width <= 0.0f || rectIn.height <= 0.0f) return;
    const auto& tex = sprite.texture;
    if (tex && type == Type::Sliced) {
        DrawSliced(list, toScreen, rectIn, c);
        return;
    }
    Rect r = rectIn;
    float uMax = 1.0f;
    if (tex && preserveAspect && tex->width() > 0 && tex->height() > 0) {
        const float aspect = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
        // A 200x100 rectangle with a square texture has ratio 2 > 1, so the width drops to 100 and
        // x moves in by 50.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    // Cutting after the aspect fit makes the fraction one of the fitted picture. U is cut by the
    // same amount, so the picture is revealed, not squeezed: 0.25 of 200 pixels draws 50 with u
    // from 0 to 0.25.
    if (type == Type::Filled) {
        const float f = mathf::Clamp01(fillAmount);
        if (f <= 0.0f) return;
        r.width *= f;
        uMax = f;
    }
    // The rectangle is already cut by the fill here, so a partly filled bar has rounded corners at
    // both ends of its filled part.
    if (!tex && cornerRadius > 0.0f) {
        DrawRounded(list, toScreen, r, c);
        return;
    }
    const Vec2 corners[4] = {toScreen.Apply({r.xMin(), r.yMax()}), toScreen.Apply({r.xMax(), r.yMax()}),
                             toScreen.Apply({r.xMax(), r.yMin()}), toScreen.Apply({r.xMin(), r.yMin()})};
    list.AddQuad(tex, corners, c, {0, 0}, {uMax, 1});
}

void Image::DrawSliced(DrawList& list, const Affine2& toScreen, const Rect& r, Color c) {
    const auto& tex = sprite.texture;
    const float tw = static_cast<float>(std::max(1, tex->width()));
    const float th = static_cast<float>(std::max(1, tex->height()));
    // Margins beyond the texture would push texture coordinates outside 0..1, hence the clamp.
    const Border b{std::clamp(border.left, 0.0f, tw), std::clamp(border.bottom, 0.0f, th),
                   std::clamp(border.right, 0.0f, tw), std::clamp(border.top, 0.0f, th)};
    float l = b.left * borderScale, rr = b.right * borderScale;
    float bt = b.bottom * borderScale, tp = b.top * borderScale;
    // A rectangle smaller than its margins shrinks them in proportion instead of folding over.
    if (l + rr > r.width && l + rr > 0) {
        // Margins 30 and 10 in a width of 20 give k = 0.5, so they draw as 15 and 5 and the middle
        // column has no width.
        const float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (bt + tp > r.height && bt + tp > 0) {
        const float k = r.height / (bt + tp);
        bt *= k;
        tp *= k;
    }
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    const float ys[4] = {r.yMax(), r.yMax() - tp, r.yMin() + bt, r.yMin()};  // top row first
    // Texture coordinates come from the unscaled margins, so borderScale and the shrinking above
    // change the drawn size but not which texels are sampled.
    const float us[4] = {0, b.left / tw, 1 - b.right / tw, 1};
    const float vs[4] = {0, b.top / th, 1 - b.bottom / th, 1};
    // The nine pieces meet on whole pixels: a rasteriser can leave a hairline gap along an edge two
    // triangles share when it falls between pixel centres (the software renderer does).
    DrawVertex v[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = toScreen.Apply({xs[i], ys[j]});
            v[j * 4 + i] = {{std::round(p.x), std::round(p.y)}, c, {us[i], vs[j]}};
        }
    // Nine cells of two triangles take 9 * 6 = 54 indices.
    int idx[54];
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int a = j * 4 + i;
            // `a` is the cell's top-left vertex in rows of four, so a + 5 is the opposite corner.
            // The middle cell has a = 5 and gives 5, 6, 10 and 5, 10, 9.
            for (int k : {a, a + 1, a + 5, a, a + 5, a + 4}) idx[n++] = k;
        }
    list.Add(tex, v, 16, idx, n);
}

void Image::DrawRounded(DrawList& list, const Affine2& toScreen, const Rect& r, Color c) {
    // Capped at half the shorter side so the arcs cannot overlap: radius 50 on a 100x40 panel
    // becomes 20, a pill.
    const float rad = std::min({cornerRadius, r.width * 0.5f, r.height * 0.5f});
    const float screenRad = rad * toScreen.Scale().x;
    // The step count follows the radius in screen pixels, so curves stay smooth when the canvas is
    // scaled up: 20 pixels give 10 steps per corner.
    const int seg = std::clamp(static_cast<int>(std::ceil(screenRad / 2.0f)), 2, 32);
    // Corner centres counter-clockwise from the top-right, each swept through its quarter turn.
    const Vec2 centres[4] = {{r.xMax() - rad, r.yMax() - rad},
                             {r.xMin() + rad, r.yMax() - rad},
                             {r.xMin() + rad, r.yMin() + rad},
                             {r.xMax() - rad, r.yMin() + rad}};
    std::vector<Vec2> pts;
    pts.reserve(4 * (seg + 1));
    for (int q = 0; q < 4; ++q) {
        for (int i = 0; i <= seg; ++i) {
            const float ang =
                (static_cast<float>(q) * 90.0f + 90.0f * static_cast<float>(i) / seg) * kDeg2Rad;
            const Vec2 p =
                toScreen.Apply({centres[q].x + std::cos(ang) * rad, centres[q].y + std::sin(ang) * rad});
            // A pill's arcs meet end to end; a doubled point would leave a zero-length edge.
            if (pts.empty() || Vec2::Distance(pts.back(), p) > 0.01f) pts.push_back(p);
        }
    }
    // The last arc ends at 360 degrees, where the first began, so the closing pair needs the same
    // check as neighbours in the loop.
    if (pts.size() > 1 && Vec2::Distance(pts.front(), pts.back()) <= 0.01f) pts.pop_back();
    list.AddConvexPolygon(pts.data(), static_cast<int>(pts.size()), c, 1.0f);
}
