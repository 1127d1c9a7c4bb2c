// Input: this frame's pointer and keyboard state for game code. The app's event pump queues events (mouse
// and touch as one pointer) and BeginFrame applies them at the start of the frame's input phase, in order,
// so a press and a release inside one frame are both seen.
#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

enum class Key {
    Other,
    Space,
    KeypadEnter,
    Return,
    Escape,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    Tab,
    Delete,
    R,
    N,
    P,
    S
};

class Input {
public:
    enum class Phase { Down, Move, Up };
    // One pointer event of this frame, in logical screen pixels (top-left origin, y down).
    struct PointerRecord {
        Phase phase;
        Vec2 position;
    };
    // One keyboard event of this frame: a key press (text empty) or typed text (key Other).
    struct KeyRecord {
        Key key;
        std::string text;
    };

    // ---- feeding (the app's event pump, tests) ----
    static void QueuePointerDown(Vec2 screenPx);
    static void QueuePointerMove(Vec2 screenPx);
    static void QueuePointerUp(Vec2 screenPx);
    static void QueueKeyDown(Key key);
    static void QueueText(const std::string& utf8);
    // Turns everything queued since the last call into this frame's state.
    static void BeginFrame();
    // Forgets queued events and all state (tests, scene tooling).
    static void ResetAll();

    // ---- queries (button 0 is the one pointer; other buttons always read false) ----
    // A press started this frame.
    static bool GetMouseButtonDown(int button);
    // The pointer is held at the end of this frame, or was pressed during it.
    static bool GetMouseButton(int button);
    // A press ended this frame.
    static bool GetMouseButtonUp(int button);
    // Last known pointer position, logical screen pixels, top-left origin, y down.
    static Vec2 mousePosition();
    static bool GetKeyDown(Key key);
    static bool anyKeyDown();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();
    // This frame's pointer events in the order they happened (read by the EventSystem).
    static const std::vector<PointerRecord>& pointerEvents();
    // This frame's key presses and typed text in the order they happened (text fields).
    static const std::vector<KeyRecord>& keyEvents();
    // Unscaled seconds since the last frame that had a pointer or keyboard event (since the start
    // before any): how long the player has left the game alone.
    static double secondsLeftAlone();
};
