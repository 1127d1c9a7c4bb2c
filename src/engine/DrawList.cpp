// DrawList geometry helpers.
#include "engine/DrawList.h"

#include <cmath>

// Only the last batch is compared, because batches are drawn in order: textures A, B, A give three
// batches, and joining the third to the first would put its triangles beneath B. The reference
// holds only until another batch is appended, which may move the storage.
DrawBatch& DrawList::BatchFor(const std::shared_ptr<Texture>& texture) {
    if (batches_.empty() || batches_.back().texture != texture) {
        batches_.emplace_back();
        batches_.back().texture = texture;
    }
    return batches_.back();
}

void DrawList::Add(const std::shared_ptr<Texture>& texture, const DrawVertex* vertices, int vertexCount,
                   const int* indices, int indexCount) {
    DrawBatch& b = BatchFor(texture);
    const int base = static_cast<int>(b.vertices.size());
    b.vertices.insert(b.vertices.end(), vertices, vertices + vertexCount);
    // The caller's indices count from its own first vertex; with 10 vertices already in the batch,
    // index 2 becomes 12.
    for (int i = 0; i < indexCount; ++i) b.indices.push_back(base + indices[i]);
}

void DrawList::AddQuad(const std::shared_ptr<Texture>& texture, const Vec2 corners[4], Color color,
                       Vec2 uvMin, Vec2 uvMax) {
    const DrawVertex v[4] = {{corners[0], color, {uvMin.x, uvMin.y}},
                             {corners[1], color, {uvMax.x, uvMin.y}},
                             {corners[2], color, {uvMax.x, uvMax.y}},
                             {corners[3], color, {uvMin.x, uvMax.y}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    Add(texture, v, 4, idx, 6);
}

void DrawList::AddConvexPolygon(const Vec2* points, int count, Color color, float feather,
                                const std::shared_ptr<Texture>& texture, const Vec2* uvs) {
    if (count < 3) return;
    DrawBatch& b = BatchFor(texture);
    const int base = static_cast<int>(b.vertices.size());
    Vec2 centre{0, 0};
    for (int i = 0; i < count; ++i) centre = centre + points[i];
    centre = centre / static_cast<float>(count);
    for (int i = 0; i < count; ++i) b.vertices.push_back({points[i], color, uvs ? uvs[i] : Vec2{0.5f, 0.5f}});
    // A fan around the first point, which fills correctly only for convex shapes: five points give
    // (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 1; i + 1 < count; ++i) {
        b.indices.push_back(base);
        b.indices.push_back(base + i);
        b.indices.push_back(base + i + 1);
    }
    if (feather <= 0) return;
    // Outer ring: each vertex pushed out along its corner's bisector, alpha 0.
    const int ring = static_cast<int>(b.vertices.size());
    const Color clear = color.WithAlpha(0);
    for (int i = 0; i < count; ++i) {
        const Vec2 p = points[i];
        const Vec2 prev = points[(i + count - 1) % count];
        const Vec2 next = points[(i + 1) % count];
        auto normal = [&](Vec2 a, Vec2 c) {
            Vec2 d = c - a;
            float len = d.Length();
            // Coinciding neighbours have no direction, so the corner's other edge alone decides
            // where it moves.
            if (len < 1e-6f) return Vec2{0, 0};
            Vec2 n{d.y / len, -d.x / len};
            // Point away from the centre whatever the winding.
            const Vec2 mid = (a + c) * 0.5f;
            if ((mid.x - centre.x) * n.x + (mid.y - centre.y) * n.y < 0) n = n * -1.0f;
            return n;
        };
        // Two unit normals add up to the bisector. Rescaled to length 1, it moves the corner
        // itself by `feather`, so at a square's corners the fading band is about 0.7 of `feather`
        // wide, measured across the edge.
        Vec2 n = normal(prev, p) + normal(p, next);
        const float len = n.Length();
        n = len > 1e-6f ? n / len : Vec2{0, 0};
        b.vertices.push_back({p + n * feather, clear, uvs ? uvs[i] : Vec2{0.5f, 0.5f}});
    }
    // Two triangles per edge join the polygon to the ring; `j` wraps to 0 so that the last edge
    // closes it.
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const int a = base + i, c = base + j, ao = ring + i, co = ring + j;
        b.indices.insert(b.indices.end(), {a, c, co, a, co, ao});
    }
}

size_t DrawList::vertexCount() const {
    size_t n = 0;
    for (const auto& b : batches_) n += b.vertices.size();
    return n;
}

// The vertex count is part of the mark because later additions may extend the same batch. An empty
// list gives (0, 0), which covers everything added afterwards.
DrawList::Mark DrawList::End() const {
    if (batches_.empty()) return {};
    return {batches_.size() - 1, batches_.back().vertices.size()};
}

void DrawList::MoveEdgesSince(Mark mark, const float from[4], const float to[4]) {
    constexpr float e = 0.5f;
    // The mark's vertex offset applies to its own batch only; later batches are wholly new and
    // start at 0.
    for (size_t b = mark.batch; b < batches_.size(); ++b)
        for (size_t v = b == mark.batch ? mark.vertex : 0; v < batches_[b].vertices.size(); ++v) {
            Vec2& p = batches_[b].vertices[v].pos;
            if (std::fabs(p.x - from[0]) < e) p.x = to[0];
            if (std::fabs(p.x - from[2]) < e) p.x = to[2];
            if (std::fabs(p.y - from[1]) < e) p.y = to[1];
            if (std::fabs(p.y - from[3]) < e) p.y = to[3];
        }
}
