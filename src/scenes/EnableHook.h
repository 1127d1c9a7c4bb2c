// Design-time glue: runs an action each time its object is shown (the shop makes its tube pictures on
// its first opening through one).
#pragma once
#include <functional>

#include "engine/Component.h"

class EnableHook : public Component {
public:
    std::function<void()> onEnable;
    void OnEnable() override {
        if (onEnable) onEnable();
    }
};
