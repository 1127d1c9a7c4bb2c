// Unlock flags live only in the store; the overlay follows them whenever the tile shows.
#include "shop/LockUI.h"

#include "engine/GameObject.h"
#include "engine/Prefs.h"

bool LockUI::locked() const {
    return Prefs::GetInt(objectID, 0) != kUnlocked;
}

void LockUI::UnLock() {
    if (locked()) Prefs::SetInt(objectID, kUnlocked);
    showLock();
}

void LockUI::OnEnable() {
    showLock();
}

void LockUI::showLock() {
    if (lockObj) lockObj->SetActive(locked());
}
