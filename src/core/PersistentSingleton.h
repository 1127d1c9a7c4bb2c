// Persistent singleton: the first one created becomes `instance` and its object survives scene changes;
// any later one destroys its own object at once. `instance` is never cleared while the process runs.
#pragma once
#include "engine/GameObject.h"
#include "engine/Object.h"

template <class T>
class PersistentSingleton : public Component {
public:
    static T* instance() { return _instance.get(); }
    static bool exists() { return _instance.get() != nullptr; }

    void Awake() override {
        if (_instance.get() && _instance.get() != static_cast<T*>(this)) {
            GameObject::Destroy(gameObject());
            duplicate_ = true;
            return;
        }
        _instance = static_cast<T*>(this);
        GameObject::DontDestroyOnLoad(gameObject());
        OnSingletonAwake();
    }

protected:
    // Awake of the surviving instance only.
    virtual void OnSingletonAwake() {}
    bool duplicate_ = false;
    static inline Handle<T> _instance;
};
