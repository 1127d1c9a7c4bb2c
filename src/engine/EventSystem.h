// EventSystem: routes each frame's pointer events. A press goes to the topmost UI graphic under the
// pointer (raycast targets of active canvases; later canvases and later siblings on top; CanvasGroups with
// blocksRaycasts off or a combined alpha of 0 let it through); the first object from there up that carries
// a PointerHandler gets the press, drags, release and, on a release over itself, the click. Only a press
// that no UI graphic takes goes on to the world (worldPressHandler, the topmost 2D collider).
#pragma once
#include <functional>

#include "engine/Math.h"

class GameObject;
class Selectable;

class EventSystem {
public:
    // Runs this frame's pointer events in order (call right after Input::BeginFrame).
    static void ProcessInput();

    // Whether a raycast-target UI graphic lies under the pointer (during ProcessInput: under the event
    // being routed, otherwise Input::mousePosition()).
    static bool IsPointerOverUI();
    static bool IsPointerOverUI(Vec2 screenPx);
    // The object of the topmost raycast-target graphic at a screen point, or null.
    static GameObject* Raycast(Vec2 screenPx);

    // Where a press that no UI element took goes: Collider2D::DispatchPointerDown by default (when the
    // engine has colliders); returns whether something took it. Tests may replace it.
    static std::function<bool(Vec2)> worldPressHandler;

    // The control being edited (an input field), told to end when a press lands elsewhere.
    static Selectable* selected();
    static void SetSelected(Selectable* s);
    // True while a text field is being edited: the app should have the platform's text input on.
    static bool wantsTextInput();

    // ---- for tests and tools ----
    // The graphic's object that took the last press (null when it went to the world).
    static GameObject* lastPressTarget();
    // Whether the last press was handed to worldPressHandler.
    static bool lastPressReachedWorld();
    // The handler object holding the current press, or null.
    static GameObject* pressedObject();
    // Forgets press, selection and last-press state and restores the default world handler.
    static void Reset();
};
