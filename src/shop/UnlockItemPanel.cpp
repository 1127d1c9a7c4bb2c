// Showing the unlock.
#include "shop/UnlockItemPanel.h"

#include "audio/SoundManager.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"

// Fills in the text and the picture before activating the panel, so it appears complete, then
// plays the appear clip if there is a sound manager.
void UnlockItemPanel::Show(const std::string& content, const Sprite& iconSprite) {
    if (contentText) contentText->text = content;
    if (iconImage) {
        iconImage->SetSprite(iconSprite);
        iconImage->SetNativeSize();
    }
    gameObject()->SetActive(true);
    if (SoundManager* sound = SoundManager::instance()) sound->PlaySfx(appearClip, 0);
}
