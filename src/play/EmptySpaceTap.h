// The board's empty space: a tap that lands on no tube (and on no button, which the interface takes
// first) reaches this component on the background and puts the lifted tube back.
#pragma once
#include "engine/Component.h"

class EmptySpaceTap : public Component {
public:
    // Reach of the tappable area around the background, world units: every point of any view.
    static constexpr float kReach = 100.0f;

    void OnMouseDown() override;
};
