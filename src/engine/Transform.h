// Position, z rotation (degrees) and scale of a GameObject, local to its parent; world values are
// computed on demand and cached behind a dirty flag that a change pushes down the subtree.
#pragma once
#include "engine/Math.h"

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    float localRotation() const { return localRotation_; }  // degrees about the depth axis
    void SetLocalRotation(float degrees);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 position() const;  // world
    void SetPosition(Vec3 world);
    float rotation() const;  // world, degrees in [0, 360)
    void SetRotation(float worldDegrees);
    Vec2 lossyScale() const;

    const Affine2& localToWorld() const;
    Vec2 TransformPoint(Vec2 local) const { return localToWorld().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return localToWorld().Inverse().Apply(world); }

    // Bumped whenever anything that moves this transform changes (renderers cache by it).
    uint64_t version() const;

private:
    friend class GameObject;
    void MarkDirty();
    GameObject* owner_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    mutable Affine2 world_{};
    mutable float worldZ_ = 0;
    mutable bool dirty_ = true;
    mutable uint64_t version_ = 1;
};
