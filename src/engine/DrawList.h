// DrawList: what one frame draws, in screen pixels (origin top-left, y down), back to front.
// World renderers and the UI append triangles; the renderer backend submits them with SDL_RenderGeometry.
#pragma once
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"

struct DrawVertex {
    Vec2 pos;     // screen pixels
    Color color;  // straight alpha, multiplied with the texture
    Vec2 uv;      // 0..1 inside the texture
};

struct DrawBatch {
    std::shared_ptr<Texture> texture;  // null: plain colour
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
};

class DrawList {
public:
    // Appends triangles; consecutive additions with the same texture share one batch.
    void Add(const std::shared_ptr<Texture>& texture, const DrawVertex* vertices, int vertexCount,
             const int* indices, int indexCount);
    // A textured quad given by its four corners (top-left, top-right, bottom-right, bottom-left).
    void AddQuad(const std::shared_ptr<Texture>& texture, const Vec2 corners[4], Color color,
                 Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1});
    // A convex polygon (any winding) filled with one colour and smoothed by a thin outer ring that fades
    // to transparent over `feather` pixels; optional texture mapped by `uvs`.
    void AddConvexPolygon(const Vec2* points, int count, Color color, float feather = 1.0f,
                          const std::shared_ptr<Texture>& texture = nullptr, const Vec2* uvs = nullptr);

    const std::vector<DrawBatch>& batches() const { return batches_; }
    // Where the list ends now, and the vertices added since a mark that lie on an edge of the box
    // (x0, y0)-(x1, y1) moved out to the same edge of the larger box (to): a screen-wide overlay made to
    // reach past the screen.
    struct Mark {
        size_t batch = 0, vertex = 0;
    };
    Mark End() const;
    void MoveEdgesSince(Mark mark, const float from[4], const float to[4]);
    void Clear() { batches_.clear(); }
    size_t vertexCount() const;

private:
    DrawBatch& BatchFor(const std::shared_ptr<Texture>& texture);
    std::vector<DrawBatch> batches_;
};
