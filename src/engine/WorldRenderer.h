// WorldRenderer: collects the world's renderables (sprites and particle systems on active objects) in
// draw order and appends them to the frame's DrawList through the main camera. At every level items
// sort by (sortingOrder, hierarchy order); a SortingGroup is one item at its own order whose contents
// sort among themselves, recursively.
#pragma once
#include <vector>

#include "engine/DrawList.h"

class Camera;
class ParticleSystem;
class SpriteRenderer;

class WorldRenderer {
public:
    // Exactly one of the two is set.
    struct Item {
        SpriteRenderer* sprite = nullptr;
        ParticleSystem* particles = nullptr;
    };

    // Every enabled renderable on an active object, back to front.
    static void Collect(std::vector<Item>& out);
    static std::vector<Item> Collect();
    // Appends the world as `camera` sees it (the main camera when null; nothing without one).
    static void Draw(DrawList& list, const Camera* camera = nullptr);
};
