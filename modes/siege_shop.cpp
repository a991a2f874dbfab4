/*
 * Builds one row per catalogue article and takes the local player's money for articles and
 * ammunition. A purchase asks SiegeManager whether the purse covers the price, removes the money,
 * hands the goods to the inventory or the medkit count, and then brings the rows up to date.
 * OpenTab is the common end of opening, buying and loading: it records the tab in OpenedTab and
 * refreshes the rows.
 */
#include "modes/siege_shop.h"

#include "combat/player_inventory.h"
#include "modes/shop_item_ui.h"
#include "modes/siege_manager.h"
#include "platform/base/text.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

void SiegeShop::Awake() { Instance = this; }

// The rows read the weapon table and the inventory, which come up with the scene's player.
void SiegeShop::Start() { LoadItems(); }

platform::GameObject* SiegeShop::Panel() const { return platform::ChildObject(transform(), 0); }

bool SiegeShop::IsOpened() const {
  const platform::GameObject* panel = Panel();
  return panel && panel->ActiveSelf();
}

void SiegeShop::OpenShopUi() {
  if (platform::GameObject* panel = Panel()) panel->SetActive(true);
  OpenTab(OpenedTab);
}

void SiegeShop::CloseShopUi() {
  if (platform::GameObject* panel = Panel()) panel->SetActive(false);
}

void SiegeShop::ToggleShopUi() {
  if (IsOpened()) {
    CloseShopUi();
  } else {
    OpenShopUi();
  }
}

void SiegeShop::OpenTab(std::int32_t tab) {
  OpenedTab = tab;
  for (const platform::Ref<ShopItemUI>& row : ShopItems) {
    if (!row) continue;
    // The article's type is compared with the tab by number, so the order of the enum and the tabs
    // must agree. Hidden rows are refreshed as well, because a purchase can change what they
    // offer.
    row->gameObject().SetActive(static_cast<std::int32_t>(row->ShopItem.Type) == tab);
    row->UpdateInfo();
  }
}

bool SiegeShop::CanAfford(std::int32_t cost) const {
  const SiegeManager* siege = SiegeManager::instance.Get().Get();
  return siege && siege->CanAfford(cost);
}

void SiegeShop::BuyItem(const ShopItem& item) {
  SiegeManager* siege = SiegeManager::instance.Get().Get();
  if (!siege || !siege->CanAfford(item.cost)) return;
  siege->RemoveCurrency(item.cost);
  if (item.Type == ShopItem::ShopItemType::Gear) {
    BuyGear(item);
  } else if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get()) {
    inventory->GiveItem(item.name);
  }
  // Refreshes the rows without rebuilding them, so the row that was tapped stays alive and can
  // show its new price.
  OpenTab(OpenedTab);
}

// An unknown name gives nothing for the money paid; the catalogue's content test keeps such rows out.
void SiegeShop::BuyGear(const ShopItem& item) {
  // Lower case makes "Medkit" and "medkit" the same article.
  const std::string gear = platform::text::ToLower(item.name);
  if (gear == "medkit") {
    if (SiegeManager* siege = SiegeManager::instance.Get().Get()) siege->AddMedkits(1);
  } else if (gear == "building materials") {
    if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get())
      inventory->GiveAmmo(kBuildingWeapon, item.ammunitionCount);
  }
}

void SiegeShop::BuyAmmo(const ShopItem& item) {
  SiegeManager* siege = SiegeManager::instance.Get().Get();
  // An ammunition cost of 0 means that none is on offer, not that it is free.
  if (!siege || item.ammunitionCost == 0 || !siege->CanAfford(item.ammunitionCost)) return;
  siege->RemoveCurrency(item.ammunitionCost);
  if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get())
    inventory->GiveAmmo(item.name, item.ammunitionCount);
  // Comes last because the rebuild destroys the rows, including one whose tap led here.
  LoadItems();
}

void SiegeShop::LoadItems() {
  for (const platform::Ref<ShopItemUI>& row : ShopItems) {
    if (row) GetWorld().Destroy(row->gameObject());
  }
  ShopItems.clear();
  for (const ShopItem& item : ShopData.ShopItems) {
    platform::GameObject* object = platform::Content::Instantiate(GetWorld(), kRowTemplate, ContentParent.Get());
    ShopItemUI* row = object ? object->GetComponent<ShopItemUI>() : nullptr;
    if (!row) return;
    row->Setup(item);
    ShopItems.emplace_back(row);
  }
  OpenTab(0);
}
