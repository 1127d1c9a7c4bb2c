// PointerHandler: what a UI component implements to hear the pointer. The EventSystem hands a press to the
// first object, from the topmost graphic under the pointer up through its parents, that carries a
// PointerHandler, and sends that object's handlers the press, the drags, the release and the click.
#pragma once
#include "engine/Math.h"

class GameObject;

struct PointerEvent {
    Vec2 position;       // logical screen pixels, top-left origin, y down
    Vec2 pressPosition;  // where the press began
    // The object under the pointer now (for a release: where it ended), null when nothing is there.
    GameObject* over = nullptr;
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    // While held, every move of the pointer (over the handler or not).
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // A release over the same handler object that took the press.
    virtual void OnPointerClick(const PointerEvent&) {}
};
