// A tube on its way back to rest (or hovering, lifted) answers taps at its resting place too: players tap
// where the tube stands, and a tap there while it still flies back would otherwise fall on empty space.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

class Collider2D;
class Tube;

class TubeHomeArea : public Component {
public:
    // ---- design time ----
    Tube* tube = nullptr;
    Collider2D* area = nullptr;  // a second collider on the tube's own object, so the tube gets the tap
    Vec2 size{1, 1};             // the tappable rectangle in the tube's frame at rest (as its collider)
    Vec2 offset{0, 0};

    void LateUpdate() override;
    // Whether the tube is away from its resting place and the area stands in for it there.
    bool standingIn() const { return _standingIn; }

private:
    bool _standingIn = false;
};
