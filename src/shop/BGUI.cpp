// A press on a background tile.
#include "shop/BGUI.h"

#include "shop/Shop.h"

void BGUI::_Click() {
    if (locked()) return;
    if (Shop* shop = Shop::instance()) shop->SelectBG(this);
}
