// Keeps the second collider of a tube over its resting place, in the tube's moving frame, while the tube
// is tappable and away from rest; switched off while it pours (as its own collider is) and at rest.
#include "tubes/TubeHomeArea.h"

#include <cmath>

#include "engine/Collider2D.h"
#include "tubes/Tube.h"

namespace {
constexpr float kAtRest = 0.02f;  // world units from the resting place
constexpr float kUpright = 0.5f;  // degrees of tilt
}  // namespace

void TubeHomeArea::LateUpdate() {
    if (!tube || !area) return;
    const float turn = std::fabs(transform().rotation());
    const float tilt = std::min(turn, 360.0f - turn);
    const bool away = Vec2::Distance(transform().position().xy(), tube->idlePos) > kAtRest || tilt > kUpright;
    _standingIn = away && tube->coll && tube->coll->enabled();
    if (!_standingIn) {
        if (area->enabled()) area->SetEnabled(false);
        return;
    }
    // The resting rectangle in the world (upright at the resting place), then in the tube's frame now.
    const Vec2 c = tube->idlePos + offset;
    const Vec2 h = size * 0.5f;
    const Vec2 world[4] = {c + Vec2{-h.x, -h.y}, c + Vec2{h.x, -h.y}, c + Vec2{h.x, h.y},
                           c + Vec2{-h.x, h.y}};
    const Affine2 toLocal = transform().localToWorld().Inverse();
    area->polygon.assign(4, Vec2{});
    for (int i = 0; i < 4; ++i) area->polygon[i] = toLocal.Apply(world[i]);
    if (!area->enabled()) area->SetEnabled(true);
}
