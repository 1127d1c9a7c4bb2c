// Transform: local values, cached world matrix, dirty propagation down the subtree.
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace {
// One counter for every transform: a change stamps its transform with a value no transform held before,
// so the newest stamp along a chain of parents moves on with every change, reparenting included.
uint64_t g_stamp = 1;
}  // namespace

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::MarkDirty() {
    version_ = ++g_stamp;
    if (dirty_) return;  // children of a dirty transform are already dirty
    dirty_ = true;
    for (GameObject* child : owner_->children()) child->transform().MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

const Affine2& Transform::localToWorld() const {
    if (dirty_) {
        const Affine2 local =
            Affine2::TRS(localPosition_.xy(), localRotation_, {localScale_.x, localScale_.y});
        if (const Transform* p = parent()) {
            world_ = p->localToWorld() * local;
            worldZ_ = p->worldZ_ + localPosition_.z;
        } else {
            world_ = local;
            worldZ_ = localPosition_.z;
        }
        dirty_ = false;
    }
    return world_;
}

uint64_t Transform::version() const {
    // The newest stamp, not a sum: a sum over a new chain of parents can equal the old one.
    uint64_t v = version_;
    for (const Transform* p = parent(); p; p = p->parent()) v = std::max(v, p->version_);
    return v;
}

Vec3 Transform::position() const {
    const Affine2& m = localToWorld();
    return {m.tx, m.ty, worldZ_};
}

void Transform::SetPosition(Vec3 world) {
    if (const Transform* p = parent()) {
        const Vec2 local = p->localToWorld().Inverse().Apply(world.xy());
        p->localToWorld();
        SetLocalPosition({local.x, local.y, world.z - p->worldZ_});
    } else {
        SetLocalPosition(world);
    }
}

float Transform::rotation() const {
    float r = std::fmod(localToWorld().RotationDeg(), 360.0f);
    if (r < 0) r += 360.0f;
    // Keep an exact zero for an unrotated tree (atan2 of -0 gives 360 after the wrap above).
    if (r >= 359.99999f) r = 0;
    return r;
}

void Transform::SetRotation(float worldDegrees) {
    const float parentRot = parent() ? parent()->localToWorld().RotationDeg() : 0.0f;
    SetLocalRotation(worldDegrees - parentRot);
}

Vec2 Transform::lossyScale() const {
    return localToWorld().Scale();
}
