// What the shop's two kinds of tile share: the item's picture, the selection marker and the lock.
// Tile i of a tab stands for item i of that tab, whatever its place on screen.
#pragma once
#include "engine/Component.h"
#include "engine/Texture.h"

class GameObject;
class LockUI;

class ShopTile : public Component {
public:
    // ---- design time ----
    Sprite iconSpr;  // the item as the unlock panel shows it
    GameObject* selectedObj = nullptr;
    LockUI* lockUI = nullptr;

    bool locked() const;
    void Select();
    void Unselect();
    bool selected() const;
    // Wired to the tile's button: an owned tile asks the shop to select it; a locked one ignores it.
    virtual void _Click() = 0;
};
