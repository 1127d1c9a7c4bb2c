// EventSystem: raycasting over the canvases and delivery of presses, drags, releases and clicks.
#include "engine/EventSystem.h"

#include <vector>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/PointerHandler.h"
#include "engine/Selectable.h"

#if __has_include("engine/Collider2D.h")
#include "engine/Collider2D.h"
// Set only when the collider header exists, so this code also builds in an engine without
// colliders.
#define DECANT_HAS_COLLIDER2D 1
#endif

namespace {
std::function<bool(Vec2)> DefaultWorldHandler() {
#ifdef DECANT_HAS_COLLIDER2D
    return [](Vec2 p) { return Collider2D::DispatchPointerDown(p); };
#else
    // An empty function; ProcessInput tests for it before calling.
    return nullptr;
#endif
}

// Shared by all the static methods. Objects are held through handles, and each use calls get()
// again and allows for null.
struct State {
    Handle<GameObject> pressed;  // handler object holding the press
    Vec2 pressPosition;
    Handle<GameObject> lastTarget;
    bool lastWorld = false;
    Handle<Selectable> selected;
    bool routing = false;
    Vec2 routed;
};
State& S() {
    static State s;
    return s;
}

// The first object from `obj` up that carries an enabled PointerHandler.
GameObject* HandlerObject(GameObject* obj) {
    for (GameObject* o = obj; o; o = o->parent())
        for (const auto& c : o->components())
            if (c->alive() && c->enabled() && dynamic_cast<PointerHandler*>(c.get())) return o;
    return nullptr;
}

// Gathers handles before calling anything, since a handler may add or remove components and so
// upset a walk over the live list. Each one is looked up again just before its call and skipped
// when gone or inactive.
template <class Fn>
void ForHandlers(GameObject* obj, Fn fn) {
    std::vector<Handle<Component>> list;
    for (const auto& c : obj->components())
        if (dynamic_cast<PointerHandler*>(c.get())) list.emplace_back(c.get());
    for (auto& h : list) {
        Component* c = h.get();
        if (c && c->isActiveAndEnabled()) fn(dynamic_cast<PointerHandler*>(c));
    }
}

// `keepFor` is the handler object of the new press, so pressing the selected control again leaves
// it selected. Null always ends the selection.
void Deselect(GameObject* keepFor) {
    Selectable* s = S().selected.get();
    if (!s || (keepFor && s->gameObject() == keepFor)) return;
    // Cleared before the hook runs, so selected() no longer returns this control inside
    // OnDeselect.
    S().selected.reset();
    s->OnDeselect();
}

void Release(Vec2 pos, bool allowClick) {
    GameObject* pressed = S().pressed.get();
    // The press ends before any handler runs, so pressedObject() is already null inside
    // OnPointerUp and OnPointerClick.
    S().pressed.reset();
    if (!pressed) return;
    GameObject* over = EventSystem::Raycast(pos);
    const PointerEvent e{pos, S().pressPosition, over};
    ForHandlers(pressed, [&](PointerHandler* h) { h->OnPointerUp(e); });
    // The release must lead up to the same handler object, not hit the same graphic: pressing a
    // button's frame and releasing on its label still clicks. The active check comes after
    // OnPointerUp, which may have hidden the object.
    if (allowClick && over && HandlerObject(over) == pressed && pressed->activeInHierarchy())
        ForHandlers(pressed, [&](PointerHandler* h) { h->OnPointerClick(e); });
}
}  // namespace

std::function<bool(Vec2)> EventSystem::worldPressHandler = DefaultWorldHandler();

GameObject* EventSystem::Raycast(Vec2 screenPx) {
    const std::vector<Canvas*> canvases = Canvas::ActiveCanvases();
    const Vec2 canvasPt = Canvas::ScreenToCanvas(screenPx);
    std::vector<Canvas::Element> elements;
    // Both loops run backwards because later canvases and later elements are drawn on top; the
    // first hit is the topmost one.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        elements.clear();
        (*it)->CollectElements(elements, false);
        for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
            Graphic* g = e->graphic;
            if (!g->raycastTarget || !e->blocksRaycasts || e->alpha <= 0.0f || !g->isActiveAndEnabled())
                continue;
            // The hit test works in the element's own space, so the canvas point is taken back
            // through the inverse transform.
            if (g->HitLocal(e->toCanvas.Inverse().Apply(canvasPt), e->rect)) return g->gameObject();
        }
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUI(Vec2 screenPx) {
    return Raycast(screenPx) != nullptr;
}

bool EventSystem::IsPointerOverUI() {
    // While events are being routed, the event's own position counts, which can differ from the
    // current mouse position when a frame holds several events.
    return IsPointerOverUI(S().routing ? S().routed : Input::mousePosition());
}

void EventSystem::ProcessInput() {
    State& s = S();
    // A copy: handlers may queue or reset input while we walk.
    const std::vector<Input::PointerRecord> events = Input::pointerEvents();
    for (const auto& ev : events) {
        s.routing = true;
        s.routed = ev.position;
        switch (ev.phase) {
            case Input::Phase::Down: {
                // Passing false gives the old holder its OnPointerUp but no click.
                Release(ev.position, false);  // a press whose release never came
                GameObject* hit = Raycast(ev.position);
                s.lastTarget = hit;
                s.lastWorld = false;
                if (hit) {
                    GameObject* handler = HandlerObject(hit);
                    // With no handler above the hit graphic this passes null, so pressing a plain
                    // panel ends the selection too.
                    Deselect(handler);
                    // A hit graphic without a handler still absorbs the press: nobody is called,
                    // and the world does not get it.
                    if (handler) {
                        s.pressed = handler;
                        s.pressPosition = ev.position;
                        const PointerEvent e{ev.position, ev.position, hit};
                        ForHandlers(handler, [&](PointerHandler* h) { h->OnPointerDown(e); });
                    }
                } else {
                    Deselect(nullptr);
                    s.lastWorld = true;
                    if (worldPressHandler) worldPressHandler(ev.position);
                }
                break;
            }
            case Input::Phase::Move:
                // Drags stay with the object that took the press, even when the pointer has left
                // it; moves without a press are ignored.
                if (GameObject* pressed = s.pressed.get()) {
                    const PointerEvent e{ev.position, s.pressPosition, Raycast(ev.position)};
                    ForHandlers(pressed, [&](PointerHandler* h) { h->OnDrag(e); });
                }
                break;
            case Input::Phase::Up:
                Release(ev.position, true);
                break;
        }
    }
    s.routing = false;
}

Selectable* EventSystem::selected() {
    return S().selected.get();
}
void EventSystem::SetSelected(Selectable* sel) {
    // Only stores the new selection; OnDeselect is called from Deselect alone.
    S().selected = sel;
}
bool EventSystem::wantsTextInput() {
    return S().selected.get() != nullptr;
}

GameObject* EventSystem::lastPressTarget() {
    return S().lastTarget.get();
}
bool EventSystem::lastPressReachedWorld() {
    return S().lastWorld;
}
GameObject* EventSystem::pressedObject() {
    return S().pressed.get();
}

void EventSystem::Reset() {
    // Drops a held press and the selection without calling OnPointerUp or OnDeselect.
    S() = State{};
    worldPressHandler = DefaultWorldHandler();
}
