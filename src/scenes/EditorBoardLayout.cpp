// Board layout: rows, columns and one size for every tube.
#include "scenes/EditorBoardLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

// Recomputes the whole arrangement from the current children each time it runs, so it keeps no
// state and overwrites any size or position set elsewhere. Children that are inactive or lack a
// RectTransform take no place. The tubes share one size, limited by the maximum width, the column
// and the row height.
void EditorBoardLayout::LateUpdate() {
    std::vector<RectTransform*> items;
    for (GameObject* child : gameObject()->children())
        if (child->alive() && child->activeSelf())
            if (auto* rt = child->GetComponent<RectTransform>()) items.push_back(rt);
    if (items.empty()) return;
    const Rect area = RectTransform::Of(gameObject())->rect();
    const int n = static_cast<int>(items.size());
    // With maxPerRow 8, 10 tubes give 2 rows of 5. Beyond 24 the rows stay at 3 and grow longer,
    // so the tubes get narrower.
    const int rows = std::min(3, (n + maxPerRow - 1) / maxPerRow);
    const int perRow = (n + rows - 1) / rows;
    const float column = area.width / static_cast<float>(perRow);
    const float rowHeight = area.height / static_cast<float>(rows);
    float width = std::min(maxTubeWidth, column * widthShare);
    width = std::min(width, rowHeight * 0.88f / aspect);
    const float height = width * aspect;
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow, col = i % perRow;
        // A short last row is centred on its own count.
        const int inRow = std::min(perRow, n - row * perRow);
        RectTransform* rt = items[i];
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {width, height};
        const float x = (static_cast<float>(col) - (static_cast<float>(inRow) - 1) * 0.5f) * column;
        const float y = ((static_cast<float>(rows) - 1) * 0.5f - static_cast<float>(row)) * rowHeight;
        rt->anchoredPosition = {std::round(x), std::round(y)};
    }
}
