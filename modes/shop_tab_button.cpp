/*
 * Passes its tab number to the shop, if there is one.
 */
#include "modes/shop_tab_button.h"

#include "modes/siege_shop.h"

void ShopTabButton::OpenTab() {
  if (SiegeShop* shop = SiegeShop::Instance.Get().Get()) shop->OpenTab(tab);
}
