// Component: behaviour attached to a GameObject. The engine calls Awake once on first activation in the
// hierarchy, OnEnable on every activation, Start once before the first Update, Update and LateUpdate
// every frame in registration order, OnDisable on deactivation and OnDestroy before it is freed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

class GameObject;
class Transform;

using RoutineId = uint64_t;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Routines owned by this component; they stop when its object is deactivated or destroyed (not
    // when only the component is disabled).
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();
    // Calls `fn` after `seconds` of game time, while this component is alive.
    void Invoke(std::function<void()> fn, float seconds);
    void CancelInvoke();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A press on this object's collider (world) that no UI element took.
    virtual void OnMouseDown() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable ran and OnDisable has not yet
    bool tornDown_ = false;        // its object is being freed and its last hooks have run
    bool wantsUpdate_ = true;
    bool wantsLateUpdate_ = true;
};
