// The way back runs once, however many of its triggers come together.
#include "scenes/EditorPlayReturn.h"

#include "engine/Input.h"
#include "engine/Time.h"

void EditorPlayReturn::Back() {
    if (leaving_) return;
    leaving_ = true;
    if (back) back();
}

void EditorPlayReturn::Update() {
    if (Input::GetKeyDown(Key::Escape)) return Back();
    if (wonAt_ < 0 && won && won()) wonAt_ = Time::unscaledTime;
    if (wonAt_ >= 0 && Time::unscaledTime - wonAt_ >= winPause) Back();
}
