// The Siege shop, a panel of the HUD: authored articles on two tabs (weapons, gear) bought with the
// local player's money. Everything happens on this device alone. Its panel is the first child of its
// object.
#pragma once

#include <cstdint>
#include <vector>

#include "modes/shop_item.h"
#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

class ShopItemUI;

class SiegeShop : public platform::Behaviour {
 public:
  static constexpr const char* kRowTemplate = "Ui/ShopItem";
  // Building materials go to this weapon.
  static constexpr const char* kBuildingWeapon = "BuildingHammer";

  static inline platform::PeerLocal<platform::Ref<SiegeShop>> Instance;

  SiegeShopData ShopData;
  platform::Ref<platform::Transform> ContentParent;
  // The price colours; CanBuy is also the colour of "Bought".
  platform::Color CanBuy{0.3f, 0.8f, 0.3f, 1};
  platform::Color CantBuy{0.85f, 0.2f, 0.2f, 1};
  // The rows, in catalogue order.
  std::vector<platform::Ref<ShopItemUI>> ShopItems;
  // 0 weapons, 1 gear.
  std::int32_t OpenedTab = 0;

  bool IsOpened() const;
  // Shows the panel and refreshes the open tab.
  void OpenShopUi();
  void CloseShopUi();
  void ToggleShopUi();
  // Shows the rows of one tab and refreshes every row.
  void OpenTab(std::int32_t tab);
  void BuyItem(const ShopItem& item);
  void BuyAmmo(const ShopItem& item);
  void BuyGear(const ShopItem& item);
  bool CanAfford(std::int32_t cost) const;
  // Rebuilds every row from the catalogue, then opens tab 0.
  void LoadItems();

  void Awake() override;
  void Start() override;

 private:
  platform::GameObject* Panel() const;
};
