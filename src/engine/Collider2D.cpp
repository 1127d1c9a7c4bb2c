// Point tests and the routing of a world press to the topmost collider.
#include "engine/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/Camera.h"
#include "engine/ConvexClip.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/WorldRenderer.h"

namespace {
void Walk(GameObject* o, std::unordered_map<const GameObject*, int>& index, int& next, Vec2 world,
          std::vector<Collider2D*>& hits) {
    if (!o->alive() || !o->activeSelf()) return;
    index[o] = next++;
    for (const auto& c : o->components())
        if (auto* col = dynamic_cast<Collider2D*>(c.get());
            col && col->alive() && col->enabled() && col->OverlapPoint(world))
            hits.push_back(col);
    for (size_t i = 0; i < o->children().size(); ++i) Walk(o->children()[i], index, next, world, hits);
}

// Position in the frame's draw order of what the player sees of `o`: its own renderers, or lacking any,
// the renderers below it (a tube's collider sits on its root, its pictures in a sorting group below).
int DrawRank(const GameObject* o, const std::unordered_map<const GameObject*, int>& drawn, bool own) {
    if (!o->alive() || !o->activeSelf()) return -1;
    int rank = -1;
    if (auto it = drawn.find(o); it != drawn.end()) {
        if (own) return it->second;
        rank = it->second;
    }
    for (const GameObject* child : o->children()) rank = std::max(rank, DrawRank(child, drawn, false));
    return rank;
}
}  // namespace

bool Collider2D::OverlapPoint(Vec2 world) const {
    const Affine2& m = transform().localToWorld();
    if (m.a * m.d - m.b * m.c == 0) return false;  // squashed flat: nothing to hit
    const Vec2 local = m.Inverse().Apply(world);
    if (polygon.size() >= 3) return ConvexClip::Contains(polygon, local);
    return std::fabs(local.x - offset.x) <= std::fabs(size.x) * 0.5f &&
           std::fabs(local.y - offset.y) <= std::fabs(size.y) * 0.5f;
}

Collider2D* Collider2D::TopmostAt(Vec2 world) {
    std::unordered_map<const GameObject*, int> index;
    std::vector<Collider2D*> hits;
    int next = 0;
    const std::vector<GameObject*> roots = World::Get().roots();
    for (GameObject* r : roots) Walk(r, index, next, world, hits);
    if (hits.size() <= 1) return hits.empty() ? nullptr : hits[0];
    // The world pass's own order decides, so a tap always goes to what is drawn on top.
    std::unordered_map<const GameObject*, int> drawn;
    const std::vector<WorldRenderer::Item> items = WorldRenderer::Collect();
    for (size_t i = 0; i < items.size(); ++i) {
        const Component* c = items[i].sprite ? static_cast<const Component*>(items[i].sprite)
                                             : static_cast<const Component*>(items[i].particles);
        drawn[c->gameObject()] = static_cast<int>(i);
    }
    Collider2D* best = nullptr;
    std::pair<int, int> bestKey{0, 0};
    for (Collider2D* c : hits) {
        const std::pair<int, int> key{DrawRank(c->gameObject(), drawn, true), index.at(c->gameObject())};
        if (!best || bestKey < key) {
            best = c;
            bestKey = key;
        }
    }
    return best;
}

bool Collider2D::DispatchPointerDown(Vec2 screenPx) {
    const Camera* cam = Camera::main();
    if (!cam) return false;
    Collider2D* hit = TopmostAt(cam->ScreenToWorld(screenPx));
    if (!hit) return false;
    // Handles: a component's reaction may add or destroy components on the same object. One that hides
    // the object (or switches a later component off) keeps the press from the rest.
    std::vector<Handle<Component>> targets;
    for (const auto& c : hit->gameObject()->components()) targets.emplace_back(c.get());
    for (const auto& h : targets)
        if (Component* c = h.get(); c && c->isActiveAndEnabled()) c->OnMouseDown();
    return true;
}
