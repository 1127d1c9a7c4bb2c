// GameObject: tree, activation and component ownership. Lifecycle calls go through the World.
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/World.h"

GameObject::GameObject(std::string objName) : name(std::move(objName)), transform_(this) {}

GameObject::~GameObject() {
    for (auto* child : children_) delete child;
    children_.clear();
    components_.clear();
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    auto* obj = new GameObject(name);
    World& world = World::Get();
    if (!parent && world.buildingHeldScene) parent = world.heldSceneRoot();
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
    } else {
        world.RegisterRoot(obj);
    }
    return obj;
}

void GameObject::Destroy(GameObject* obj) {
    if (obj) World::Get().RequestDestroy(obj);
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

GameObject* GameObject::Find(const std::string& name) {
    std::vector<GameObject*> stack(World::Get().roots().rbegin(), World::Get().roots().rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->alive() || !o->activeSelf()) continue;
        if (o->name == name) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

bool GameObject::persistent() const {
    const GameObject* root = this;
    while (root->parent_) root = root->parent_;
    return root->persistent_;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    const bool was = activeInHierarchy();
    activeSelf_ = value;
    const bool now = activeInHierarchy();
    if (was != now) NotifyActivation(now);
}

void GameObject::NotifyActivation(bool becameActive) {
    World& world = World::Get();
    // Index loops: a component may add siblings or children while it is being notified.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->alive()) continue;
        if (becameActive) {
            if (!world.building()) world.ActivateComponent(c);
        } else {
            world.DeactivateComponent(c);
        }
        // A hook may have flipped our state again; the newer call has notified the rest.
        if (activeInHierarchy() != becameActive) return;
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        GameObject* child = children_[i];
        if (child->alive() && child->activeSelf_) child->NotifyActivation(becameActive);
        if (activeInHierarchy() != becameActive) return;
    }
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // refusing a cycle
    const Vec3 worldPos = transform_.position();
    const float worldRot = transform_.rotation();
    const bool was = activeInHierarchy();
    World& world = World::Get();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else {
        world.UnregisterRoot(this);
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        world.RegisterRoot(this);
    }
    transform_.dirty_ = false;  // force a full re-mark below
    transform_.MarkDirty();
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
    }
    const bool now = activeInHierarchy();
    if (was != now) NotifyActivation(now);
}

int GameObject::GetSiblingIndex() const {
    const auto& sib = parent_ ? parent_->children_ : World::Get().roots();
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

GameObject* GameObject::FindChild(const std::string& childName) const {
    for (auto* c : children_)
        if (c->name == childName && c->alive()) return c;
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    World& world = World::Get();
    world.RegisterComponent(c);
    if (world.building())
        world.pendingActivation_.push_back(c);
    else if (activeInHierarchy())
        world.ActivateComponent(c);
}
