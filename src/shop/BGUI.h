// A background tile of the shop.
#pragma once
#include "shop/ShopTile.h"

class BGUI : public ShopTile {
public:
    void _Click() override;
};
