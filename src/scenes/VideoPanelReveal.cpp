// Real time: the panel fades in at the same pace when the game runs faster for a busy tube.
#include "scenes/VideoPanelReveal.h"

#include <algorithm>

#include "engine/CanvasGroup.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/VideoPlayer.h"

void VideoPanelReveal::OnEnable() {
    if (!group) return;
    group->alpha = 0;
    group->blocksRaycasts = false;
    group->interactable = false;
}

void VideoPanelReveal::Update() {
    if (!group || !player || player->framesShown() == 0) return;
    if (frame && player->texture() && group->alpha == 0) {
        const float w = float(std::max(1, player->texture()->width()));
        const float h = float(std::max(1, player->texture()->height()));
        const float inner = std::min((maxSize.x - 2 * rim) / w, (maxSize.y - 2 * rim) / h);
        frame->sizeDelta = {w * inner + 2 * rim, h * inner + 2 * rim};
    }
    group->alpha = std::min(1.0f, group->alpha + Time::unscaledDeltaTime / kFadeSeconds);
    group->blocksRaycasts = true;
    group->interactable = true;
}
