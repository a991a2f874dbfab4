/*
 * Fills a shop row and buys from it. Setup copies the article, which UpdateInfo and Buy then work
 * from, and both ask the local inventory about ownership at each call, so UpdateInfo must run
 * again after a purchase for the row to show it.
 */
#include "modes/shop_item_ui.h"

#include <string>

#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"
#include "core/language_manager.h"
#include "modes/siege_shop.h"

namespace {

// Without a shop the text is still written but keeps its colour, since the colours belong to the
// shop.
void ShowCost(platform::Text* text, const std::string& shown, bool affordable, const SiegeShop* shop) {
  if (!text) return;
  text->text = shown;
  if (shop) text->color = affordable ? shop->CanBuy : shop->CantBuy;
}

std::string Price(std::int32_t cost) {
  std::string shown = "$";
  shown += std::to_string(cost);
  return shown;
}

}  // namespace

void ShopItemUI::Setup(const ::ShopItem& item) {
  ShopItem = item;
  if (icon) icon->sprite = item.Icon;
  WeaponController* rig = WeaponController::instance.Get().Get();
  // Gear has no entry in the weapon table, so its own name serves as the text key.
  const WeaponData* weapon = rig ? rig->GetWeaponData(item.name) : nullptr;
  if (Name) Name->text = LanguageManager::GetLocalizedString(weapon ? weapon->GetDisplayName() : item.name);
  if (Description) Description->text = LanguageManager::GetLocalizedString(item.Description);
  UpdateInfo();
}

void ShopItemUI::UpdateInfo() {
  const SiegeShop* shop = SiegeShop::Instance.Get().Get();
  // With no shop nothing counts as affordable.
  const auto affordable = [shop](std::int32_t cost) { return shop && shop->CanAfford(cost); };
  const bool owned = BoughtItem();
  // Ammunition is offered only for an owned article with a price for it; an owned one without
  // shows "Bought".
  const bool sellsAmmo = owned && ShopItem.ammunitionCost != 0;
  if (AmmoText) {
    AmmoText->gameObject().SetActive(sellsAmmo);
    if (sellsAmmo)
      AmmoText->text = LanguageManager::GetLocalizedString("AMMO") + " X" + std::to_string(ShopItem.ammunitionCount);
  }
  if (!owned) {
    ShowCost(Cost.Get(), Price(ShopItem.cost), affordable(ShopItem.cost), shop);
  } else if (sellsAmmo) {
    ShowCost(Cost.Get(), Price(ShopItem.ammunitionCost), affordable(ShopItem.ammunitionCost), shop);
  } else {
    ShowCost(Cost.Get(), LanguageManager::GetLocalizedString("Bought"), true, shop);
  }
}

bool ShopItemUI::BoughtItem() const {
  const PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  return inventory && inventory->HasItem(ShopItem.name);
}

// Ownership is checked at the tap itself, not taken from what the row last showed.
void ShopItemUI::Buy() {
  SiegeShop* shop = SiegeShop::Instance.Get().Get();
  if (!shop) return;
  if (BoughtItem()) {
    shop->BuyAmmo(ShopItem);
  } else {
    shop->BuyItem(ShopItem);
  }
}
