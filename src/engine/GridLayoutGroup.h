// GridLayoutGroup: lays its active children out in rows of `columns` cells, left to right and top to
// bottom in sibling order, centred across its own rectangle. Re-placed every frame, so reordering
// siblings moves the cells at once.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

class GridLayoutGroup : public Component {
public:
    Vec2 cellSize{200, 200};
    Vec2 spacing{20, 20};
    int columns = 3;
    float paddingTop = 0;

    void Update() override { Arrange(); }
    // Places the children now (the shop calls it after sorting, tests after changes).
    void Arrange();
};
