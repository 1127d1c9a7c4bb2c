// Palette grid: rows of shown buttons, each row centred.
#include "scenes/EditorSwatchGrid.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

// Collects the live, active children in child order and sets every one's anchor, pivot, size and
// position anew on each call, so the rows close up or open when a button is hidden or shown.
void EditorSwatchGrid::LateUpdate() {
    std::vector<GameObject*> shown;
    for (GameObject* child : gameObject()->children())
        if (child->alive() && child->activeSelf()) shown.push_back(child);
    const int count = static_cast<int>(shown.size());
    const float width = RectTransform::Of(gameObject())->rect().width;
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow, col = i % perRow;
        // The last row may be short: nine buttons at 7 a row leave 2, which with the default size
        // and gap span 258.
        const int inRow = std::min(perRow, count - row * perRow);
        const float left =
            (width - (static_cast<float>(inRow) * size + static_cast<float>(inRow - 1) * gap)) * 0.5f;
        auto* rt = RectTransform::Of(shown[i]);
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->sizeDelta = {size, size};
        rt->anchoredPosition = {left + static_cast<float>(col) * (size + gap),
                                -static_cast<float>(row) * (size + gap)};
    }
}
