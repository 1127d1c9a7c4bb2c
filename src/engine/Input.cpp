// Input: the queue filled by the event pump and the per-frame state derived from it.
#include "engine/Input.h"

#include <algorithm>

#include "engine/Time.h"

namespace {
// Events wait in a queue, and BeginFrame replays them into the state the queries read, so answers
// hold still until the next BeginFrame or reset. The per-frame flags and lists are cleared there,
// while the pointer position and the held button carry over. All of it sits in one static state
// without a lock, so feeding and reading belong on one thread.
struct Queued {
    enum Kind { Pointer, KeyDown, Text } kind;
    Input::Phase phase = Input::Phase::Move;
    Vec2 position;
    Key key = Key::Other;
    std::string text;
};

struct State {
    std::vector<Queued> queue;
    std::vector<Input::PointerRecord> pointer;
    std::vector<Key> keys;
    std::vector<Input::KeyRecord> keyboard;
    std::string text;
    Vec2 position;
    bool held = false;
    bool down = false;
    bool up = false;
    double lastEvent = 0;  // Time::unscaledTime of the last frame with an event
};

State& S() {
    static State s;
    return s;
}
}  // namespace

void Input::QueuePointerDown(Vec2 p) {
    S().queue.push_back({Queued::Pointer, Phase::Down, p, Key::Other, {}});
}
void Input::QueuePointerMove(Vec2 p) {
    S().queue.push_back({Queued::Pointer, Phase::Move, p, Key::Other, {}});
}
void Input::QueuePointerUp(Vec2 p) {
    S().queue.push_back({Queued::Pointer, Phase::Up, p, Key::Other, {}});
}
void Input::QueueKeyDown(Key key) {
    // `kind` decides which fields count; the phase is only a filler here.
    S().queue.push_back({Queued::KeyDown, Phase::Move, {}, key, {}});
}
void Input::QueueText(const std::string& utf8) {
    // An empty entry would still count as activity and restart the idle time.
    if (!utf8.empty()) S().queue.push_back({Queued::Text, Phase::Move, {}, Key::Other, utf8});
}

void Input::BeginFrame() {
    State& s = S();
    s.pointer.clear();
    s.keys.clear();
    s.keyboard.clear();
    s.text.clear();
    s.down = s.up = false;
    std::vector<Queued> queue;
    // Swapping empties the queue in one step, so no event is applied twice.
    queue.swap(s.queue);
    // Set before the loop, so even a dropped release counts as activity.
    if (!queue.empty()) s.lastEvent = Time::unscaledTime;
    for (auto& q : queue) {
        switch (q.kind) {
            case Queued::Pointer:
                s.position = q.position;
                // A press and release in one frame leave down and up true and held false.
                if (q.phase == Phase::Down) {
                    s.down = true;
                    s.held = true;
                } else if (q.phase == Phase::Up) {
                    // A release without a press (the press came before a reset) is dropped.
                    if (!s.held) continue;
                    s.up = true;
                    s.held = false;
                }
                s.pointer.push_back({q.phase, q.position});
                break;
            case Queued::KeyDown:
                s.keys.push_back(q.key);
                s.keyboard.push_back({q.key, {}});
                break;
            case Queued::Text:
                s.text += q.text;
                // Keys and text share this list because `keys` and `text` alone lose their order
                // relative to each other.
                s.keyboard.push_back({Key::Other, q.text});
                break;
        }
    }
}

void Input::ResetAll() {
    S() = State{};
}

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && S().down;
}
bool Input::GetMouseButton(int button) {
    // `down` covers a press already released within this frame.
    return button == 0 && (S().held || S().down);
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && S().up;
}
Vec2 Input::mousePosition() {
    return S().position;
}
bool Input::GetKeyDown(Key key) {
    return std::find(S().keys.begin(), S().keys.end(), key) != S().keys.end();
}
bool Input::anyKeyDown() {
    return !S().keys.empty();
}
const std::string& Input::inputString() {
    return S().text;
}
const std::vector<Input::PointerRecord>& Input::pointerEvents() {
    return S().pointer;
}
const std::vector<Input::KeyRecord>& Input::keyEvents() {
    return S().keyboard;
}
double Input::secondsLeftAlone() {
    State& s = S();
    // If lastEvent is 50 and the clock restarts at 2, lastEvent becomes 2 and the result is 0
    // instead of -48.
    s.lastEvent = std::min(s.lastEvent, Time::unscaledTime);  // the clock was reset
    return Time::unscaledTime - s.lastEvent;
}
