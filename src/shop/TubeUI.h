// A tube style tile of the shop.
#pragma once
#include "shop/ShopTile.h"

class TubeUI : public ShopTile {
public:
    void _Click() override;
};
