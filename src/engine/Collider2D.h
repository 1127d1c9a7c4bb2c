// Collider2D: the tappable area of a world object, a box (size, offset) or a convex polygon in the
// object's local space. A press that no UI element took reaches the topmost enabled collider under the
// pointer, and every enabled component of its object gets OnMouseDown.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class Collider2D : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    // Convex, local; when it has three or more points it replaces the box.
    std::vector<Vec2> polygon;

    // Whether the world point lies inside (or on the border of) this collider's shape.
    bool OverlapPoint(Vec2 world) const;

    // The topmost enabled collider on an active object containing the world point, or null. Topmost is
    // the one whose object is drawn last in the world pass (sorting orders inside their groups): its own
    // renderer, or without one the topmost renderer below it; ties, and colliders with nothing drawn
    // (which lose to any that are), go to the later object in the hierarchy.
    static Collider2D* TopmostAt(Vec2 world);
    // A press at a screen point (logical pixels) that the UI did not take: converted to the world through
    // the main camera; calls OnMouseDown on the hit object's enabled components while the object stays
    // active. True when one was hit.
    static bool DispatchPointerDown(Vec2 screenPx);
};
