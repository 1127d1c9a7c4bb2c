// The thank-you sound.
#include "ui/ThanksPanel.h"

#include "audio/SoundManager.h"

// Plays the clip at each enabling, silently skipped without a sound manager.
void ThanksPanel::OnEnable() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlaySfx(appearClip, 0);
}
