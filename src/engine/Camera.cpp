// Orthographic camera and the registry behind Camera::main().
#include "engine/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Screen.h"

namespace {
// Cameras in the order they became active; the first live one is the main camera.
std::vector<Camera*>& Active() {
    static std::vector<Camera*> cameras;
    return cameras;
}
void Forget(Camera* c) {
    auto& v = Active();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
}  // namespace

Camera* Camera::main() {
    for (Camera* c : Active())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Camera::OnEnable() {
    // Removing first keeps each camera listed once and puts a newly enabled one last, behind those
    // already active.
    Forget(this);
    Active().push_back(this);
}

void Camera::OnDisable() {
    Forget(this);
}

Camera::~Camera() {
    // The list holds raw pointers, so a destroyed camera must leave it even if OnDisable did not
    // run.
    Forget(this);
}

float Camera::visibleWidth() const {
    return visibleHeight() * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

float Camera::pixelsPerUnit() const {
    // A size of zero or less gives 0, which avoids dividing by zero.
    return orthographicSize > 0 ? static_cast<float>(Screen::height()) / visibleHeight() : 0.0f;
}

Affine2 Camera::WorldToScreenMatrix() const {
    const float ppu = pixelsPerUnit();
    const Vec2 centre = gameObject() ? transform().position().xy() : Vec2{0, 0};
    Affine2 m;
    // The negative d flips y-up to y-down, and tx and ty put the camera's position mid-screen.
    // With height 1920 and size 5, ppu is 192; for a camera at y 2, ty is 1344, so world y 2 maps
    // to 960.
    m.a = ppu;
    m.b = 0;
    m.c = 0;
    m.d = -ppu;
    m.tx = Screen::width() * 0.5f - centre.x * ppu;
    m.ty = Screen::height() * 0.5f + centre.y * ppu;
    return m;
}

Affine2 Camera::ScreenToWorldMatrix() const {
    return WorldToScreenMatrix().Inverse();
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
    return WorldToScreenMatrix().Apply(world);
}

Vec2 Camera::ScreenToWorld(Vec2 screenPx) const {
    return ScreenToWorldMatrix().Apply(screenPx);
}
