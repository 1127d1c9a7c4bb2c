// The lock over a shop tile, and the tile's stored unlock flag: the item is owned exactly when the
// integer stored under `objectID` is 2021. Nothing ever locks an item again.
#pragma once
#include <string>

#include "engine/Component.h"

class GameObject;

class LockUI : public Component {
public:
    static constexpr int kUnlocked = 2021;

    // ---- design time ----
    // The stored unlock key: released keys never change (they are the players' purchases).
    std::string objectID;
    GameObject* lockObj = nullptr;

    bool locked() const;
    void UnLock();

    void OnEnable() override;

private:
    void showLock();
};
