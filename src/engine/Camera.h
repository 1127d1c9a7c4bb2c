// Camera: the orthographic view of the y-up world. Its object's position is the centre of the view,
// `orthographicSize` is half the visible height in world units; the screen is the Screen's logical
// size (origin top-left, y down); the object's rotation is not used. The first active camera is the main
// one: it draws and takes taps.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

class Camera : public Component {
public:
    float orthographicSize = 5.0f;
    Color backgroundColor{0, 0, 0, 1};

    // The first enabled camera on an active object, in the order they became active; null when none.
    static Camera* main();

    float visibleHeight() const { return 2.0f * orthographicSize; }
    // 2 x size x width / height of the screen.
    float visibleWidth() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;

    Vec2 WorldToScreen(Vec2 world) const;
    Vec2 ScreenToWorld(Vec2 screenPx) const;
    // The same mappings as matrices, for renderers that transform many points.
    Affine2 WorldToScreenMatrix() const;
    Affine2 ScreenToWorldMatrix() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;
};
