// Tweens: animate a position, rotation (shortest way), scale, size or plain number toward a target over
// a duration, with an easing curve, an optional delay, scaled or unscaled time, and start/update/complete
// actions. A tween whose target object was destroyed ends silently; Kill stops one without completing.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"

class GameObject;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InQuart, OutQuart, InOutQuart, OutBack };

float Evaluate(Ease ease, float t);

using TweenValue = std::array<float, 4>;

// A light handle to a running tween; safe to keep after the tween ended.
class Tweener {
public:
    Tweener() = default;
    Tweener(uint32_t index, uint32_t gen) : index_(index), gen_(gen) {}
    Tweener& SetEase(Ease ease);
    Tweener& SetDelay(float seconds);
    // true: the tween runs on unscaled (real) time, ignoring the time scale.
    Tweener& SetUpdate(bool unscaled);
    // The first component is an angle in degrees: go the shortest way round to the target.
    Tweener& SetShortestWay();
    Tweener& OnStart(std::function<void()> fn);
    Tweener& OnUpdate(std::function<void()> fn);
    Tweener& OnComplete(std::function<void()> fn);
    void Kill();
    bool IsActive() const;
    float Elapsed() const;

private:
    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

class Tween {
public:
    // Generic: `dims` components of a value read by `get` at start and written by `set` every step.
    static Tweener To(const Object* target, int dims, std::function<TweenValue()> get,
                      std::function<void(const TweenValue&)> set, TweenValue end, float duration);
    static Tweener Float(const Object* target, std::function<float()> get, std::function<void(float)> set,
                         float end, float duration);

    // A colour field of `target` (a component's tint); the field is only touched while `target` lives.
    static Tweener ColorTo(const Object* target, Color& field, Color end, float duration);
    static Tweener AlphaTo(const Object* target, Color& field, float alpha, float duration);

    static Tweener Move(GameObject* obj, Vec3 worldTarget, float duration);
    static Tweener MoveY(GameObject* obj, float worldY, float duration);
    static Tweener LocalMove(GameObject* obj, Vec3 localTarget, float duration);
    static Tweener LocalMoveY(GameObject* obj, float localY, float duration);
    // World z rotation in degrees, the shortest way round.
    static Tweener Rotate(GameObject* obj, float worldDegrees, float duration);
    static Tweener Scale(GameObject* obj, Vec3 scale, float duration);
    static Tweener Scale(GameObject* obj, float scale, float duration);

    static void KillAll();
    static int ActiveCount();
    // Advances every tween one frame; called by the World after delayed calls.
    static void StepAll();
};
