// SortingGroup: everything on its object and below it draws together, as one item at `sortingOrder`
// among its siblings' renderers; inside the group the usual orders apply. Groups nest.
#pragma once
#include "engine/Component.h"

class SortingGroup : public Component {
public:
    int sortingOrder = 0;
};
