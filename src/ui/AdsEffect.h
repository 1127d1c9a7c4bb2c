// Attention wobble for an advert button: it swings +20 and -20 degrees for as long as it is shown and
// switched on; switched off or hidden it stands straight at once.
#pragma once
#include "engine/Component.h"
#include "engine/Tween.h"

class AdsEffect : public Component {
public:
    static constexpr float kAngle = 20.0f;
    static constexpr float kOutSeconds = 0.55f;
    static constexpr float kBackSeconds = 0.45f;

    void OnEnable() override;
    void OnDisable() override;
    // A level load stops every tween: the swing starts again.
    void Update() override;
    bool swinging() const { return tweener.IsActive(); }

private:
    void swing(bool toPositive);
    Tweener tweener;
};
