// Component: enable flag and the routine and delayed-call conveniences, all kept by the World.
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/World.h"

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name;
}

bool Component::isActiveAndEnabled() const {
    return alive() && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    World& world = World::Get();
    if (!alive() || !gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (value) {
        // Inside a builder's scope OnEnable waits for the scope to close, like the rest of the build.
        if (world.building())
            world.pendingActivation_.push_back(this);
        else
            world.ActivateComponent(this);
    } else if (enableNotified_) {
        World::CallbackGuard guard(world);
        enableNotified_ = false;
        OnDisable();
    }
}

RoutineId Component::StartCoroutine(Routine routine) {
    return World::Get().StartRoutine(this, std::move(routine));
}
void Component::StopCoroutine(RoutineId id) {
    World::Get().StopRoutine(id);
}
void Component::StopAllCoroutines() {
    World::Get().StopRoutinesOf(this);
}
void Component::Invoke(std::function<void()> fn, float seconds) {
    World::Get().AddDelayedCall(this, std::move(fn), seconds);
}
void Component::CancelInvoke() {
    World::Get().CancelDelayedCalls(this);
}
