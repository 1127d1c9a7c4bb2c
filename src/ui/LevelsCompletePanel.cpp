// The last-level screen: the message, the level picker and the button that plays the pick again
// through the progress store.
#include "ui/LevelsCompletePanel.h"

#include <algorithm>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "levels/DataManager.h"

void LevelsCompletePanel::Show(int levelCount) {
    _levelCount = std::max(0, levelCount);
    _chosen = std::max(0, _levelCount - 1);
    if (messageText)
        messageText->text = _levelCount > 0 ? "You have finished all " + std::to_string(_levelCount) +
                                                  " levels.\nPick one to play it again."
                                            : "There are no levels to play.";
    gameObject()->SetActive(true);
    refresh();
}

void LevelsCompletePanel::Close() {
    gameObject()->SetActive(false);
}

void LevelsCompletePanel::_Less() {
    _chosen = std::max(0, _chosen - smallStep);
    refresh();
}

void LevelsCompletePanel::_More() {
    _chosen = std::min(_levelCount - 1, _chosen + smallStep);
    refresh();
}

void LevelsCompletePanel::_Play() {
    DataManager* data = DataManager::instance();
    if (!data || _levelCount == 0) return;
    // Closed first: the level it starts may be the last one, whose win brings this screen back.
    Close();
    if (!data->ReplayLevel(_chosen)) Show(_levelCount);
}

void LevelsCompletePanel::refresh() {
    if (levelText) levelText->text = _levelCount > 0 ? "LEVEL " + std::to_string(_chosen + 1) : "";
    if (lessBtn) lessBtn->interactable = _chosen > 0;
    if (moreBtn) moreBtn->interactable = _chosen + 1 < _levelCount;
    if (playBtn) playBtn->interactable = _levelCount > 0;
}
