// One slot's band: slot operations, the drawn fill and the placement that keeps the water level in a
// turning tube. The band's transform is set in world space every frame; nothing else moves it.
#include "tubes/WaterLayer.h"

#include <algorithm>
#include <cmath>

#include "art/WaterPalette.h"
#include "engine/ConvexClip.h"
#include "engine/GameObject.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "tubes/Tube.h"

// ---- the band model ------------------------------------------------------------------------

float WaterLayer::ChangedAngleFor(float width) {
    return 90.0f - std::atan(width * 0.5f) * kRad2Deg;
}

float WaterLayer::TriangleHalfHeight(float v, float angle, float* wallLeg, float* bottomLeg) {
    // At 90 degrees the triangle lies flat along the wall and its surface sits on the corner.
    if (angle >= 90.0f) {
        if (wallLeg) *wallLeg = INFINITY;
        if (bottomLeg) *bottomLeg = 0;
        return 0;
    }
    const float legY = std::sqrt(2.0f * v / std::tan((90.0f - angle) * kDeg2Rad));
    const float legX = 2.0f * v / legY;
    const float h = std::sqrt(legY * legY + legX * legX);
    if (wallLeg) *wallLeg = legY;
    if (bottomLeg) *bottomLeg = legX;
    return v / h;
}

Color WaterLayer::ColorFor(int colorID) {
    return WaterPalette::ColorOf(colorID);
}

// ---- slot operations -----------------------------------------------------------------------

void WaterLayer::Awake() {
    SetupFromTube();
    ApplySize();
}

void WaterLayer::SetupFromTube() {
    const float width = tube ? tube->width : 1.16f;
    v = width * 1.0f;
    changedAngle = ChangedAngleFor(width);
}

void WaterLayer::SetCurrentVolume(float value) {
    // Applied even when the value is unchanged: a band that has never held water still has the sprite
    // size it was created with, and reserving it (height 0) must not leave that full band on show.
    _currentVolume = value;
    waterSize = {kBandWidth, value};
    ApplySize();
}

void WaterLayer::ApplySize() {
    if (!spriteRenderer) return;
    // The foot only exists under water that is there: an empty band draws nothing.
    const float foot = _currentVolume > 0 ? footDepth : 0.0f;
    spriteRenderer->size = {waterSize.x, waterSize.y + foot};
}

void WaterLayer::ApplyColor() {
    if (spriteRenderer) spriteRenderer->color = ColorFor(colorID);
    if (symbolRenderer && colorID >= 0 && !symbolSprites.empty())
        symbolRenderer->sprite = symbolSprites[static_cast<size_t>(colorID) % symbolSprites.size()];
}

// The symbol sits in the middle of the water the band shows: the centre of the band's level slab
// inside the glass, so it follows the water in a tilted tube and as a receiver fills; it shrinks to
// fit a band that shows little, and hides when there is too little to frame it.
void WaterLayer::ApplySymbol() {
    if (!symbolRenderer) return;
    constexpr float kMinArea = 0.3f;
    SpriteMask* mask = spriteRenderer ? spriteRenderer->mask.get() : nullptr;
    bool shown = WaterPalette::symbols() && colorID >= 0 && !symbolSprites.empty() && mask &&
                 spriteRenderer->enabled() && _currentVolume > 0;
    if (shown) {
        // The bands below draw over this one where they reach up into it (they are placed first).
        const float top = pos.y;
        float bottom = pos.y - waterSize.y;
        if (tube) {
            bool below = false;
            for (WaterLayer* other : tube->waterLayers) {
                if (below && other && other->colorID >= 0 && other->_currentVolume > 0)
                    bottom = std::max(bottom, other->pos.y);
                if (other == this) below = true;
            }
        }
        _slab = {{pos.x - kBandWidth, bottom},
                 {pos.x + kBandWidth, bottom},
                 {pos.x + kBandWidth, top},
                 {pos.x - kBandWidth, top}};
        const std::vector<Vec2>& glass = mask->WorldPolygon();
        ConvexClip::Clip(_slab.data(), 4, glass.data(), static_cast<int>(glass.size()), _clipped, _scratch);
        const int n = static_cast<int>(_clipped.size());
        const float area = n >= 3 ? std::fabs(ConvexClip::SignedArea(_clipped.data(), n)) : 0.0f;
        shown = top > bottom && area >= kMinArea;
        if (shown) {
            // Centroid of the visible water.
            Vec2 c{0, 0};
            float a2 = 0;
            for (int i = 0; i < n; ++i) {
                const Vec2 p = _clipped[i], q = _clipped[(i + 1) % n];
                const float cross = p.x * q.y - q.x * p.y;
                a2 += cross;
                c = c + (p + q) * cross;
            }
            if (std::fabs(a2) > 1e-6f) c = c * (1.0f / (3.0f * a2));
            const float size = std::min({symbolSize, std::sqrt(area) * 0.75f, (top - bottom) * 0.9f});
            shown = size >= symbolSize * 0.4f;  // smaller than that it reads as a speck, not a symbol
            symbolRenderer->size = {size, size};
            symbolRenderer->transform().SetPosition({c.x, c.y, 0});
            symbolRenderer->transform().SetRotation(0);
        }
    }
    symbolRenderer->SetEnabled(shown);
}

void WaterLayer::SetData(int id) {
    colorID = id;
    ApplyColor();
    targetVolume = 1;
    filling = false;
    SetCurrentVolume(1);
    if (spriteRenderer) spriteRenderer->SetEnabled(true);
}

void WaterLayer::Prepare(int id) {
    colorID = id;
    ApplyColor();
    SetCurrentVolume(0);
    targetVolume = 1;
    // A band still sinking from a rewind must not start rising before its pour's fill begins.
    filling = false;
    if (spriteRenderer) spriteRenderer->SetEnabled(true);
}

void WaterLayer::PourOut() {
    colorID = -1;
    targetVolume = 0;
    SetCurrentVolume(0);
    // An emptied slot has nothing left to grow toward.
    filling = false;
    if (spriteRenderer) spriteRenderer->SetEnabled(false);
}

void WaterLayer::Fill(float speed) {
    fillSpeed = speed;
    filling = true;
}

void WaterLayer::FlowIn(int id, float speed) {
    // Water of the same colour still on show (a band sinking from an earlier rewind) rises from where it is.
    const float from = id == colorID && spriteRenderer && spriteRenderer->enabled() ? _currentVolume : 0.0f;
    colorID = id;
    ApplyColor();
    targetVolume = 1;
    SetCurrentVolume(from);
    if (spriteRenderer) spriteRenderer->SetEnabled(true);
    Fill(speed);
}

void WaterLayer::Drain(float speed) {
    targetVolume = 0;
    if (_currentVolume <= 0) {
        PourOut();
        return;
    }
    Fill(speed);
}

// ---- placement -----------------------------------------------------------------------------

float WaterLayer::Rotate(float angle, float bottomY, float depth) {
    if (filling) {
        const float target = static_cast<float>(targetVolume);
        float next = mathf::MoveTowards(_currentVolume, target, fillSpeed * Time::deltaTime);
        if (std::fabs(next - target) <= 0.005f) {
            next = target;
            filling = false;
        }
        SetCurrentVolume(next);
        // A band that has sunk away is an empty slot again.
        if (!filling && targetVolume == 0) PourOut();
    }

    Transform& t = transform();
    const Transform* frame = t.parent();
    const Vec2 inFrame{0, _currentVolume + depth - 4.0f};
    const Vec2 world = frame ? frame->TransformPoint(inFrame) : inFrame;
    const float lipY = tube && tube->top ? tube->top->transform().position().y : INFINITY;

    float added;
    if (angle <= changedAngle) {
        pos = {world.x, std::min(world.y, lipY)};
        added = _currentVolume;
    } else {
        const float halfHeight = TriangleHalfHeight(v, angle, &y, &x);
        pos = {world.x, std::min(2.0f * halfHeight + bottomY + depth, lipY)};
        added = halfHeight;
    }
    t.SetPosition({pos.x, pos.y, 0});
    t.SetRotation(0);
    ApplySymbol();
    return added;
}
