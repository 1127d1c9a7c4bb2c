// Grid placement: each child is anchored to the top centre of the group and gets its cell's size.
#include "engine/GridLayoutGroup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

void GridLayoutGroup::Arrange() {
    const int cols = std::max(1, columns);
    const float rowWidth = cols * cellSize.x + (cols - 1) * spacing.x;
    int i = 0;
    for (GameObject* child : gameObject()->children()) {
        if (!child || !child->activeSelf()) continue;
        auto* rt = RectTransform::Of(child);
        const int col = i % cols, row = i / cols;
        rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = cellSize;
        rt->anchoredPosition = {-rowWidth * 0.5f + cellSize.x * 0.5f + col * (cellSize.x + spacing.x),
                                -paddingTop - cellSize.y * 0.5f - row * (cellSize.y + spacing.y)};
        ++i;
    }
}
