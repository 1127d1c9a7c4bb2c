// CanvasGroup: folding group rules up and down the tree.
#include "engine/CanvasGroup.h"

#include <vector>

#include "engine/GameObject.h"

namespace {
// Combines the group settings along a path through the tree into one State. Apply folds in the
// enabled groups of a single object, and StateOf repeats it from the root down to the object asked
// about. The order matters, because a reset discards only what was folded before it.
bool Counts(const CanvasGroup* g) {
    return g->enabled();
}
}  // namespace

void CanvasGroup::Apply(const GameObject* obj, State& state) {
    for (const auto& c : obj->components()) {
        auto* g = dynamic_cast<const CanvasGroup*>(c.get());
        if (!g || !g->alive() || !Counts(g)) continue;
        // Resets before this group's own values are folded in: 0.8 under a parent's 0.5 gives 0.8,
        // not 0.4.
        if (g->ignoreParentGroups) state = State{};
        state.alpha *= g->alpha;
        state.interactable = state.interactable && g->interactable;
        state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
    }
}

CanvasGroup::State CanvasGroup::StateOf(const GameObject* obj) {
    // Collect the chain root-first so ignoreParentGroups resets what lies above it.
    std::vector<const GameObject*> chain;
    for (const GameObject* o = obj; o; o = o->parent()) chain.push_back(o);
    State s;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) Apply(*it, s);
    return s;
}

Tweener CanvasGroup::DOFade(CanvasGroup* group, float target, float duration) {
    Handle<CanvasGroup> h(group);
    return Tween::Float(
        group, [h] { return h->alpha; }, [h](float v) { h->alpha = v; }, target, duration);
}
