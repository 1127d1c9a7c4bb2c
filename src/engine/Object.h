// Base of everything the scene owns (objects and components), with generational handles so that
// anything outliving a call refers to a target safely: a handle to a destroyed target yields nullptr.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return gen_; }
    // False from the moment destruction was requested.
    bool alive() const { return !destroyRequested_; }

    // Registry lookups behind handles.
    static Object* Resolve(uint32_t slot, uint32_t gen);
    static size_t LiveCount();

protected:
    friend class World;
    bool destroyRequested_ = false;

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(const T* obj) {  // NOLINT(google-explicit-constructor): handles stand in for pointers
        if (obj) {
            slot_ = obj->slot();
            gen_ = obj->generation();
        }
    }
    T* get() const { return gen_ == 0 ? nullptr : static_cast<T*>(Object::Resolve(slot_, gen_)); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { slot_ = gen_ = 0; }
    bool empty() const { return gen_ == 0; }

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};
