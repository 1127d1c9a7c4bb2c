// Sprite quads: plain, feathered, or clipped to a mask with UVs recomputed from the clipped points.
#include "engine/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ConvexClip.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"

namespace {
// World-space tolerance for "this clipped edge lies on the mask's border".
constexpr float kBorderEpsilon = 1e-4f;

// Tests the bounding box of the `n` points (at least one) rather than the shape itself, so a
// slanted polygon just past a corner can still count as visible. A box that only touches the
// widened border is kept, because the comparisons are strict.
bool OffScreen(const Vec2* p, int n, float margin) {
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    const Screen::Visible v = Screen::visible();
    return maxX < v.x0 - margin || maxY < v.y0 - margin || minX > v.x1 + margin || minY > v.y1 + margin;
}

// Grows the screen quad `c` about its centre until it covers everything the output shows.
void CoverVisible(Vec2 c[4]) {
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x), maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y), maxY = std::max(maxY, c[i].y);
    }
    const float w = maxX - minX, h = maxY - minY;
    // The sizes are divisors below, so a quad without width or height is left as it is.
    if (w <= 0 || h <= 0) return;
    const Vec2 centre{(minX + maxX) * 0.5f, (minY + maxY) * 0.5f};
    const Screen::Visible v = Screen::visible();
    // Half the box must reach the farther visible edge on each axis, and the larger ratio wins so
    // that the proportions stay. With a centre at x 400, a visible range of 0 to 1000 and w = 600,
    // the farther edge is 600 away and k = 2 * 600 / 600 = 2: the box then spans -200 to 1000.
    const float k = std::max({1.0f, 2 * std::max(centre.x - v.x0, v.x1 - centre.x) / w,
                              2 * std::max(centre.y - v.y0, v.y1 - centre.y) / h});
    if (k <= 1.0f) return;
    for (int i = 0; i < 4; ++i) c[i] = centre + (c[i] - centre) * k;
}

// A convex polygon as a triangle fan; the edges flagged in `feather` get an outer ring fading to clear.
void EmitPolygon(DrawList& list, const std::shared_ptr<Texture>& texture, const std::vector<Vec2>& pts,
                 const std::vector<Vec2>& uvs, const std::vector<char>& feather, Color color, float width) {
    // These buffers keep their capacity from call to call and are shared by all calls, so two
    // calls must not overlap.
    static std::vector<DrawVertex> verts;
    static std::vector<int> idx;
    static std::vector<Vec2> normals;
    static std::vector<int> ring;
    const int n = static_cast<int>(pts.size());
    verts.clear();
    idx.clear();
    for (int i = 0; i < n; ++i) verts.push_back({pts[i], color, uvs[i]});
    // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4, which fill the outline only because
    // it is convex.
    for (int i = 1; i + 1 < n; ++i) idx.insert(idx.end(), {0, i, i + 1});
    const bool anyFeather = width > 0 && std::find(feather.begin(), feather.end(), 1) != feather.end();
    if (anyFeather) {
        // Left of each edge is inside for a positive area, so the outward normal is (dy, -dx) times the sign.
        const float side = ConvexClip::SignedArea(pts.data(), n) >= 0 ? 1.0f : -1.0f;
        // Entry i belongs to the edge from point i to point i + 1, as in `feather`. Edges that are
        // unflagged or too short to have a direction keep a zero normal and so add nothing to the
        // corner sums below.
        normals.assign(n, Vec2{0, 0});
        for (int i = 0; i < n; ++i) {
            if (!feather[i]) continue;
            const Vec2 d = pts[(i + 1) % n] - pts[i];
            const float len = d.Length();
            if (len > 1e-6f) normals[i] = Vec2{d.y, -d.x} * (side / len);
        }
        // Holds the index of each point's outer vertex, or -1 where neither adjoining edge is
        // feathered. Both ends of a flagged edge get one, so the last loop never reads a -1.
        ring.assign(n, -1);
        const Color clear = color.WithAlpha(0);
        for (int i = 0; i < n; ++i) {
            const int prev = (i + n - 1) % n;
            if (!feather[prev] && !feather[i]) continue;
            // A corner between two feathered edges moves along the normalised sum of their
            // normals: (1, 0) and (0, 1) give about (0.71, 0.71). With one feathered edge, the
            // point moves straight along that edge's normal.
            Vec2 dir = normals[prev] + normals[i];
            const float len = dir.Length();
            dir = len > 1e-6f ? dir / len : Vec2{0, 0};
            ring[i] = static_cast<int>(verts.size());
            // The outer vertex repeats the inner point's UV, so the ring continues the border's
            // texels outwards while they fade.
            verts.push_back({pts[i] + dir * width, clear, uvs[i]});
        }
        for (int i = 0; i < n; ++i) {
            if (!feather[i]) continue;
            const int j = (i + 1) % n;
            idx.insert(idx.end(), {i, j, ring[j], i, ring[j], ring[i]});
        }
    }
    list.Add(texture, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
}
}  // namespace

void SpriteRenderer::SetSprite(const Sprite& s) {
    sprite = s;
    // A 128 pixel wide texture at 100 pixels per unit becomes 1.28 units wide. Without a texture
    // or a positive scale the former size stays, while the pivot is replaced either way.
    if (s.texture && s.pixelsPerUnit > 0)
        size = {s.texture->width() / s.pixelsPerUnit, s.texture->height() / s.pixelsPerUnit};
    pivot = {s.pivotX, s.pivotY};
}

void SpriteRenderer::WorldCorners(Vec2 out[4]) const {
    // The pivot is a fraction of the size that lands on the local origin: 0.5 with a size of 2
    // spans -1 to 1.
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    const float x1 = x0 + size.x, y1 = y0 + size.y;
    const Affine2& m = transform().localToWorld();
    out[0] = m.Apply({x0, y0});
    out[1] = m.Apply({x1, y0});
    out[2] = m.Apply({x1, y1});
    out[3] = m.Apply({x0, y1});
}

void SpriteRenderer::Draw(DrawList& list, const Affine2& worldToScreen) const {
    // The masked path divides by both sizes, so zero must leave here; negative sizes go on and
    // mirror the quad.
    if (color.a <= 0 || size.x == 0 || size.y == 0) return;
    static const std::shared_ptr<Texture> kNoTexture;
    const std::shared_ptr<Texture>& texture =
        sprite.texture && sprite.texture->width() > 0 && sprite.texture->height() > 0 ? sprite.texture
                                                                                      : kNoTexture;
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    const float x1 = x0 + size.x, y1 = y0 + size.y;
    // Texture row 0 is the top of the picture: the quad's top edge (local y1) has v = uvMin.y.
    const float u0 = flipX ? uvMax.x : uvMin.x, v0 = flipY ? uvMax.y : uvMin.y;
    const float u1 = flipX ? uvMin.x : uvMax.x, v1 = flipY ? uvMin.y : uvMax.y;
    const Affine2& local = transform().localToWorld();
    // Feathering paints up to `featherWidth` outside the outline, so the visibility test must
    // allow for it.
    const float margin = featherEdges ? featherWidth + 1.0f : 1.0f;

    if (mask.empty()) {
        const Affine2 m = worldToScreen * local;
        // Starts at the local top left, unlike WorldCorners, so that c[0] pairs with (u0, v0) and
        // c[2] with (u1, v1).
        Vec2 c[4] = {m.Apply({x0, y1}), m.Apply({x1, y1}), m.Apply({x1, y0}), m.Apply({x0, y0})};
        if (coverScreen) CoverVisible(c);
        if (OffScreen(c, 4, margin)) return;
        if (featherEdges) {
            const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            list.AddConvexPolygon(c, 4, color, featherWidth, texture, uvs);
        } else {
            list.AddQuad(texture, c, color, {u0, v0}, {u1, v1});
        }
        return;
    }

    // Masked: nothing shows while the mask is gone or switched off, as the glass would hide it all.
    const SpriteMask* m = mask.get();
    if (!m || !m->isActiveAndEnabled()) return;
    const std::vector<Vec2>& poly = m->WorldPolygon();
    if (poly.size() < 3) return;
    static std::vector<Vec2> clipped, scratch, screen, uvs;
    static std::vector<char> feather;
    // Clipping happens in world space, where the mask's polygon is given.
    const Vec2 quad[4] = {local.Apply({x0, y0}), local.Apply({x1, y0}), local.Apply({x1, y1}),
                          local.Apply({x0, y1})};
    ConvexClip::Clip(quad, 4, poly.data(), static_cast<int>(poly.size()), clipped, scratch);
    const int n = static_cast<int>(clipped.size());
    if (n < 3) return;
    const Affine2 toLocal = local.Inverse();
    screen.resize(n);
    uvs.resize(n);
    feather.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        const Vec2 lp = toLocal.Apply(clipped[i]);
        // Clipping creates points anywhere on the quad, so each UV comes from its local position:
        // with x0 = -1 and a width of 2, lp.x = 0.5 gives s = 0.75. The clamp absorbs rounding
        // from the inverse transform.
        const float s = mathf::Clamp01((lp.x - x0) / size.x);
        const float t = mathf::Clamp01((y1 - lp.y) / size.y);
        uvs[i] = {u0 + (u1 - u0) * s, v0 + (v1 - v0) * t};
        screen[i] = worldToScreen.Apply(clipped[i]);
        // Only edges lying on the mask's border fade; the sprite's own edges stay hard here,
        // whereas the unmasked path hands its whole outline over for feathering.
        if (featherEdges)
            feather[i] = ConvexClip::OnBorder(clipped[i], clipped[(i + 1) % n], poly.data(),
                                              static_cast<int>(poly.size()), kBorderEpsilon)
                             ? 1
                             : 0;
    }
    if (OffScreen(screen.data(), n, margin)) return;
    EmitPolygon(list, texture, screen, uvs, feather, color, featherEdges ? featherWidth : 0.0f);
}

Tweener SpriteRenderer::DOSize(SpriteRenderer* renderer, Vec2 target, float duration) {
    if (!renderer) return {};
    Handle<SpriteRenderer> h(renderer);
    // Width and height travel in the first two slots of the tween value, and the other two stay
    // zero.
    return Tween::To(
        renderer, 2,
        [h] {
            return TweenValue{h->size.x, h->size.y, 0, 0};
        },
        [h](const TweenValue& v) {
            h->size = {v[0], v[1]};
        },
        {target.x, target.y, 0, 0}, duration);
}

Tweener SpriteRenderer::DOColor(SpriteRenderer* renderer, Color target, float duration) {
    return renderer ? Tween::ColorTo(renderer, renderer->color, target, duration) : Tweener{};
}

Tweener SpriteRenderer::DOFade(SpriteRenderer* renderer, float alpha, float duration) {
    return renderer ? Tween::AlphaTo(renderer, renderer->color, alpha, duration) : Tweener{};
}
