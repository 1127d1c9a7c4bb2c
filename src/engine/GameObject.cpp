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
        // Made under an object on its way out (from its OnDestroy, say): it goes with it.
        if (!parent->alive()) obj->destroyRequested_ = true;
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
    // In a scene built held back the mark goes on the object that becomes a root on activation, not
    // on the holder, which is thrown away then.
    const GameObject* holder = World::Get().heldRoot_;
    GameObject* root = obj;
    while (root->parent_ && root->parent_ != holder) root = root->parent_;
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
    const GameObject* holder = World::Get().heldRoot_;
    const GameObject* root = this;
    while (root->parent_ && root->parent_ != holder) root = root->parent_;
    return root->persistent_;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    World::CallbackGuard guard(World::Get());
    const bool was = activeInHierarchy();
    activeSelf_ = value;
    const bool now = activeInHierarchy();
    if (was != now) NotifyActivation(now);
}

void GameObject::NotifyActivation(bool becameActive) {
    World& world = World::Get();
    // Index loop: a component may add components while it is being notified (those notify themselves).
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->alive()) continue;
        if (!becameActive)
            world.DeactivateComponent(c);
        else if (world.building())
            world.pendingActivation_.push_back(c);  // activated when the builder's scope closes
        else
            world.ActivateComponent(c);
        // A hook may have flipped our state again; the newer call has notified the rest.
        if (activeInHierarchy() != becameActive) return;
    }
    // A copy: a hook may move a child away (which must not make us skip its next sibling) or add one
    // (which notifies itself).
    if (children_.empty()) return;
    const std::vector<GameObject*> kids = children_;
    for (GameObject* child : kids) {
        if (child->parent_ == this && child->alive() && child->activeSelf_)
            child->NotifyActivation(becameActive);
        if (activeInHierarchy() != becameActive) return;
    }
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // An object on its way out stays where it is: it is freed with the subtree it was destroyed in.
    if (!alive()) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // refusing a cycle
    World& world = World::Get();
    World::CallbackGuard guard(world);
    const Vec3 worldPos = transform_.position();
    const float worldRot = transform_.rotation();
    const bool was = activeInHierarchy();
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
    // Moved under an object on its way out: it goes with it at the end of the frame.
    if (parent_ && !parent_->alive() && alive()) world.MarkDestroyed(this);
}

int GameObject::GetSiblingIndex() const {
    const auto& sib = parent_ ? parent_->children_ : World::Get().roots();
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void GameObject::SetSiblingIndex(int index) {
    // Roots keep an order too: every walk of the scene, and so draw and press ties, follow it.
    auto& sib = parent_ ? parent_->children_ : World::Get().roots_;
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
    if (!c->alive()) return;  // added to an object on its way out
    if (world.building())
        world.pendingActivation_.push_back(c);
    else if (activeInHierarchy())
        world.ActivateComponent(c);
}
