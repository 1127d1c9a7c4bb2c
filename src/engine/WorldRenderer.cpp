// Draw-order collection over the scene tree, and the world pass of the frame.
#include "engine/WorldRenderer.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/SortingGroup.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"

namespace {
// One entry of a level: a renderable, or a group whose entries live in `children`.
struct Node {
    int order = 0;
    // Unique across the whole walk, so entries of equal order keep hierarchy order although
    // std::sort is not stable.
    int index = 0;  // hierarchy traversal order, for ties
    WorldRenderer::Item item;
    std::vector<Node> children;
    bool group = false;
};

// Walks depth first, numbering an object's own renderables before those of its children. An object
// that is destroyed or inactive ends the walk there, so its whole subtree is left out.
void Visit(GameObject* o, std::vector<Node>& level, int& counter) {
    if (!o->alive() || !o->activeSelf()) return;
    const SortingGroup* sg = nullptr;
    // Looked for before any renderable is added, because a group also takes in sprites that come
    // earlier in the component list.
    for (const auto& c : o->components())
        if (auto* g = dynamic_cast<SortingGroup*>(c.get()); g && g->alive() && g->enabled()) {
            sg = g;
            break;
        }
    Node groupNode;
    std::vector<Node>* target = &level;
    if (sg) {
        groupNode.group = true;
        groupNode.order = sg->sortingOrder;
        // Numbered before its contents, so the group ties with its siblings by its own place in
        // the hierarchy.
        groupNode.index = counter++;
        target = &groupNode.children;
    }
    for (const auto& c : o->components()) {
        Component* comp = c.get();
        if (!comp->alive() || !comp->enabled()) continue;
        if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
            Node n;
            n.order = sr->sortingOrder;
            n.index = counter++;
            n.item.sprite = sr;
            target->push_back(std::move(n));
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
            Node n;
            n.order = ps->sortingOrder;
            n.index = counter++;
            n.item.particles = ps;
            target->push_back(std::move(n));
        }
    }
    for (size_t i = 0; i < o->children().size(); ++i) Visit(o->children()[i], *target, counter);
    // Moved only once the children are in: target points into groupNode, so entries added after
    // the move would be lost.
    if (sg) level.push_back(std::move(groupNode));
}

// Sorts one level and puts each group's contents where the group falls. With a sprite at order 5
// and a group at order 1 holding a sprite at 99, the group's sprite comes out first, as 99 counts
// only inside the group.
void Flatten(std::vector<Node>& level, std::vector<WorldRenderer::Item>& out) {
    std::sort(level.begin(), level.end(), [](const Node& a, const Node& b) {
        return a.order != b.order ? a.order < b.order : a.index < b.index;
    });
    for (Node& n : level) {
        if (n.group)
            Flatten(n.children, out);
        else
            out.push_back(n.item);
    }
}
}  // namespace

void WorldRenderer::Collect(std::vector<Item>& out) {
    out.clear();
    std::vector<Node> top;
    int counter = 0;
    const std::vector<GameObject*>& roots = World::Get().roots();
    for (size_t i = 0; i < roots.size(); ++i) Visit(roots[i], top, counter);
    Flatten(top, out);
}

std::vector<WorldRenderer::Item> WorldRenderer::Collect() {
    std::vector<Item> out;
    Collect(out);
    return out;
}

void WorldRenderer::Draw(DrawList& list, const Camera* camera) {
    if (!camera) camera = Camera::main();
    if (!camera || camera->orthographicSize <= 0) return;
    const Affine2 view = camera->WorldToScreenMatrix();
    // Static so its capacity is reused from frame to frame. A Draw started from within the loop
    // below would refill the list being walked.
    static std::vector<Item> items;
    Collect(items);
    for (const Item& it : items) {
        if (it.sprite)
            it.sprite->Draw(list, view);
        else if (it.particles)
            it.particles->Draw(list, view);
    }
}
