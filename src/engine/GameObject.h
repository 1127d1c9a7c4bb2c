// GameObject: a named node of the scene tree with an activation flag, a parent, ordered children, a
// transform and owned components. Created and destroyed through the World; destruction is deferred to
// the end of the frame and children go with their parent.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class GameObject final : public Object {
public:
    // Creates an active object under `parent` (a scene root when null).
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    // Requests destruction at the end of the frame (immediately during a scene switch).
    static void Destroy(GameObject* obj);
    // Keeps the root of `obj` alive across scene changes.
    static void DontDestroyOnLoad(GameObject* obj);
    static GameObject* Find(const std::string& name);

    ~GameObject() override;

    std::string name;
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool persistent() const;

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void SetParent(GameObject* newParent, bool worldPositionStays = false);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    GameObject* FindChild(const std::string& childName) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) out.push_back(t);
        for (auto* child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    explicit GameObject(std::string objName);
    void Attach(std::unique_ptr<Component> component);
    void NotifyActivation(bool becameActive);

    Transform transform_;
    bool activeSelf_ = true;
    bool persistent_ = false;
    bool held_ = false;    // belongs to a scene loaded in the background and not yet activated
    bool queued_ = false;  // waits in the World's destroy queue
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
