// CanvasGroup: opacity and pointer rules for an element and everything below it. Alphas multiply down the
// tree; interactable and blocksRaycasts must hold on every group above (up to one that ignores its parents).
#pragma once
#include "engine/Component.h"
#include "engine/Tween.h"

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    // False: controls below ignore presses (still drawn, still block the world).
    bool interactable = true;
    // False: graphics below are invisible to the pointer (presses go through to what lies behind).
    bool blocksRaycasts = true;
    // True: groups above this one have no say here or below.
    bool ignoreParentGroups = false;

    // The combined rules acting on `obj` (its own groups and those above it).
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static State StateOf(const GameObject* obj);
    // Folds the groups on `obj` into `state`, walking down the tree.
    static void Apply(const GameObject* obj, State& state);

    static Tweener DOFade(CanvasGroup* group, float target, float duration);
};
