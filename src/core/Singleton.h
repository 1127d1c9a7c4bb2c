// Scene singleton: `T::instance()` returns the cached component of type T; when the cache is empty or
// holds a destroyed object, it searches the loaded scenes for the first active T and caches the result
// (which may be nothing). It never creates one and does not survive scene changes by itself.
#pragma once
#include "engine/Object.h"
#include "engine/World.h"

template <class T>
class Singleton : public Component {
public:
    static T* instance() {
        if (T* cached = _instance.get()) return cached;
        T* found = FindObjectOfType<T>();
        _instance = found;
        return found;
    }

protected:
    static inline Handle<T> _instance;
};
