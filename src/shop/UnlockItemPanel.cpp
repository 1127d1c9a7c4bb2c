// Showing the unlock.
#include "shop/UnlockItemPanel.h"

#include "audio/SoundManager.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"

// Fills whichever widgets are wired, then activates the panel's object and plays the appear sound.
// The shorter form passes an empty name, which hides the name line.
void UnlockItemPanel::Show(const std::string& content, const Sprite& iconSprite) {
    Show(content, iconSprite, "");
}

void UnlockItemPanel::Show(const std::string& content, const Sprite& iconSprite,
                           const std::string& itemName) {
    if (contentText) contentText->text = content;
    if (nameText) {
        nameText->text = itemName;
        // Set on every call, so a name shown earlier disappears when this item has none.
        nameText->gameObject()->SetActive(!itemName.empty());
    }
    if (iconImage) {
        iconImage->SetSprite(iconSprite);
        iconImage->SetNativeSize();
    }
    gameObject()->SetActive(true);
    if (SoundManager* sound = SoundManager::instance()) sound->PlaySfx(appearClip, 0);
}
