// One water drop on its way from a completed tube to the level's drop counter.
#pragma once
#include "core/MFunc.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"

class FlyingWaterDrop : public Component {
public:
    Tweener tweener;
    Tweener tweener1;
    // Rises and grows on unscaled time, then flies to `to` on game time and calls `callback` on arrival.
    void SetJourney(Vec2 from, Vec2 to, std::function<void()> callback);
    void Update() override;
    void OnDisable() override;
};
