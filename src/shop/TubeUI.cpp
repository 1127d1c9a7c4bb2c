// A press on a tube style tile.
#include "shop/TubeUI.h"

#include "shop/Shop.h"

void TubeUI::_Click() {
    if (locked()) return;
    if (Shop* shop = Shop::instance()) shop->SelectTube(this);
}
