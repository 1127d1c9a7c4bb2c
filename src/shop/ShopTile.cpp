// Tile marks and locks.
#include "shop/ShopTile.h"

#include "engine/GameObject.h"
#include "shop/LockUI.h"

// Both parts of a tile are optional: without a lock it counts as unlocked, and without a marker it
// never reads as selected.
bool ShopTile::locked() const {
    return lockUI && lockUI->locked();
}

void ShopTile::Select() {
    if (selectedObj) selectedObj->SetActive(true);
}

void ShopTile::Unselect() {
    if (selectedObj) selectedObj->SetActive(false);
}

bool ShopTile::selected() const {
    return selectedObj && selectedObj->activeSelf();
}
