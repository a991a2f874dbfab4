// The Siege shop on the SiegeTest scene with a single-player host: the authored catalogue, what each
// row offers at a given purse, buying articles, gear and ammunition, and the two tabs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"
#include "core/ui_buttons.h"
#include "modes/gamemode_manager.h"
#include "modes/shop_item_ui.h"
#include "modes/siege_manager.h"
#include "modes/siege_shop.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/ui/text.h"

namespace {

using platform::World;
using Gamemode = GamemodeManager::Gamemode;
using Type = ShopItem::ShopItemType;

// Plays on a freshly loaded scene per test, with the mode, the session and the scene set up in
// that order. The helpers reach the shop, the purse and the inventory through their peer-local
// instances, so they work only while scope_ keeps world_ current.
class SiegeShopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
  }
  void SetUp() override {
    platform::Log::SetEcho(false);
    // Set before the scene loads, because the supply crates read the mode as they wake.
    GamemodeManager::CurrentGamemode = Gamemode::Siege;
    ASSERT_TRUE(StartSinglePlayerSession(world_));
    world_.LoadScene("SiegeTest");
    world_.StepFrames(2, 0.05f);
    ASSERT_NE(SiegeShop::Instance.Get().Get(), nullptr);
  }
  void TearDown() override { platform::Log::SetEcho(true); }

  SiegeShop& Shop() { return *SiegeShop::Instance.Get(); }
  SiegeManager& Siege() { return *SiegeManager::instance.Get(); }
  PlayerInventory& Inventory() { return *PlayerInventory::instance.Get(); }
  // Puts one article on sale alone and returns its row.
  ShopItemUI& Sell(const ShopItem& item) {
    // Replaces the scene's own catalogue for the rest of the test. The returned row lives until
    // the next LoadItems, which a purchase of ammunition also triggers.
    Shop().ShopData.ShopItems = {item};
    Shop().LoadItems();
    return *Shop().ShopItems.at(0);
  }
  ShopItemUI* RowOf(const std::string& name) {
    for (const auto& row : Shop().ShopItems) {
      if (row && row->ShopItem.name == name) return row.Get();
    }
    return nullptr;
  }
  // Gives a pointer into the inventory's own item, so later changes to its counts show through it;
  // null when the weapon is not carried.
  const InventoryItem* Carried(const std::string& name) {
    for (const auto& item : Inventory().items) {
      if (item->WeaponData && item->WeaponData->name == name) return item.get();
    }
    return nullptr;
  }

  World world_{"host"};
  World::Scope scope_{world_};
};

// Checks the authored data against what the purchase code can deliver: a weapon must be known to
// the weapon controller, and gear must bear one of the two names that BuyGear handles.
TEST_F(SiegeShopTest, TheCatalogueSellsKnownWeaponsAndGearAndEveryAmmunitionOfferGivesSome) {
  const SiegeShopData& table = Shop().ShopData;
  ASSERT_FALSE(table.ShopItems.empty());
  WeaponController& rig = *WeaponController::instance.Get();
  std::set<Type> tabs;
  for (const ShopItem& item : table.ShopItems) {
    tabs.insert(item.Type);
    if (item.Type == Type::Weapon) {
      EXPECT_NE(rig.GetWeaponData(item.name), nullptr) << item.name;
    } else {
      EXPECT_TRUE(item.name == "medkit" || item.name == "building materials") << item.name;
      EXPECT_EQ(item.ammunitionCost, 0) << item.name;
    }
    // Building materials have no ammunition price, yet BuyGear hands out their ammunitionCount, so
    // that count must be above 0 too.
    if (item.ammunitionCost != 0 || item.name == "building materials") {
      EXPECT_GT(item.ammunitionCount, 0) << item.name;
    }
    EXPECT_GT(item.cost, 0) << item.name;
    EXPECT_FALSE(item.Description.empty()) << item.name;
  }
  // Two distinct types mean that neither tab is empty.
  EXPECT_EQ(tabs.size(), 2u);
}

// The Rifle is not carried, so its row shows the article's price of 100: 99 is too little and 100
// is enough. The M1911 is carried, so its row shows "Bought", or the ammunition's price of 30 when
// there is an offer, which 29 misses and 30 meets.
TEST_F(SiegeShopTest, ARowShowsThePriceBoughtOrTheAmmunitionOfferByPurseAndInventory) {
  const struct {
    const char* name;
    std::int32_t ammunitionCost;
    std::int32_t money;
    const char* cost;
    bool canBuy;
    const char* ammo;  // null: hidden
  } rows[] = {
      {"Rifle", 0, 99, "$100", false, nullptr},   {"Rifle", 0, 100, "$100", true, nullptr},
      {"M1911", 0, 0, "Bought", true, nullptr},   {"M1911", 30, 29, "$30", false, "AMMO X14"},
      {"M1911", 30, 30, "$30", true, "AMMO X14"},
  };
  for (const auto& c : rows) {
    Siege().currency = c.money;
    ShopItemUI& row = Sell({c.name, "", 100, Type::Weapon, c.ammunitionCost, 14, "a most generic pistol"});
    EXPECT_EQ(row.Cost->text, c.cost) << c.name << " at " << c.money;
    // Both colours are compared, so a row left in some third colour fails as well.
    EXPECT_EQ(row.Cost->color == Shop().CanBuy, c.canBuy) << c.name << " at " << c.money;
    EXPECT_EQ(row.Cost->color == Shop().CantBuy, !c.canBuy) << c.name << " at " << c.money;
    EXPECT_EQ(row.AmmoText->gameObject().ActiveSelf(), c.ammo != nullptr) << c.name << " at " << c.money;
    if (c.ammo) {
      EXPECT_EQ(row.AmmoText->text, c.ammo);
    }
  }
}

TEST_F(SiegeShopTest, ARowIsNamedByTheWeaponsDisplayNameElseByItsOwnName) {
  EXPECT_EQ(Sell({"Rifle", "", 1, Type::Weapon, 0, 0, ""}).Name->text, "Assault rifle");
  EXPECT_EQ(Sell({"medkit", "", 1, Type::Gear, 0, 0, "medical kit to restore your health"}).Name->text, "medkit");
  EXPECT_EQ(Shop().ShopItems.at(0)->Description->text, "medical kit to restore your health");
}

// One row is used throughout: buying an article refreshes the rows in place, so the reference
// stays good. Once the Rifle is carried, the same row changes from the weapon's price of 100 to
// its ammunition's price of 50.
TEST_F(SiegeShopTest, AWeaponAtItsPriceEmptiesThePurseAndAPennyShortBuysNothing) {
  ShopItemUI& row = Sell({"Rifle", "", 100, Type::Weapon, 50, 30, ""});
  Siege().currency = 99;
  row.Buy();
  EXPECT_EQ(Siege().currency, 99);
  EXPECT_FALSE(Inventory().HasItem("Rifle"));
  Siege().currency = 100;
  row.Buy();
  EXPECT_EQ(Siege().currency, 0);
  ASSERT_NE(Carried("Rifle"), nullptr);
  EXPECT_EQ(Carried("Rifle")->Ammo, Carried("Rifle")->WeaponData->MaxAmmo);
  EXPECT_EQ(UiButtons::instance->CurrencyText->text, "$0");
  EXPECT_EQ(row.Cost->text, "$50");
}

TEST_F(SiegeShopTest, MedkitsSellAgainWhileMoneyLastsAndTheHealButtonCountsThem) {
  ShopItemUI& row = Sell({"medkit", "", 100, Type::Gear, 0, 0, ""});
  Siege().currency = 250;
  // From 250 the first two taps leave 150 and then 50; the third is refused, which gives two
  // medkits and 50 left over.
  for (int tap = 0; tap < 3; ++tap) row.Buy();
  EXPECT_EQ(Siege().MedKits, 2);
  EXPECT_EQ(Siege().currency, 50);
  EXPECT_EQ(UiButtons::instance->HealButton->GetComponentInChildren<platform::Text>()->text, "x2");
  EXPECT_EQ(row.Cost->text, "$100");
}

TEST_F(SiegeShopTest, BuildingMaterialsGiveTheHammerTheirCount) {
  const InventoryItem* hammer = Carried(SiegeShop::kBuildingWeapon);
  ASSERT_NE(hammer, nullptr);
  // The two counts are added up, so the test holds however the ten are split between the loaded
  // and the reserve ammunition.
  const std::int32_t before = hammer->Ammo + hammer->ReserveAmmo;
  Siege().currency = 50;
  Sell({"building materials", "", 50, Type::Gear, 0, 10, ""}).Buy();
  EXPECT_EQ(hammer->Ammo + hammer->ReserveAmmo, before + 10);
  EXPECT_EQ(Siege().currency, 0);
}

TEST_F(SiegeShopTest, AmmunitionIsSoldOnlyForACarriedWeaponAndRebuildsTheRowsOnTheWeaponsTab) {
  const InventoryItem* pistol = Carried("M1911");
  ASSERT_NE(pistol, nullptr);
  Shop().LoadItems();
  // Gear is opened first, so that the return to tab 0 after the purchase can be seen.
  Shop().OpenTab(1);
  Siege().currency = 20;
  ShopItemUI* offer = RowOf("M1911");
  ASSERT_NE(offer, nullptr);
  const std::int32_t reserve = pistol->ReserveAmmo;
  offer->Buy();
  EXPECT_EQ(pistol->ReserveAmmo, reserve + 14);
  EXPECT_EQ(Siege().currency, 0);
  EXPECT_EQ(Shop().OpenedTab, 0);
  // The old row was destroyed by the rebuild, so its pointer is compared here but no longer
  // followed.
  EXPECT_NE(RowOf("M1911"), offer);
  EXPECT_EQ(Shop().ShopItems.size(), Shop().ShopData.ShopItems.size());
  // Not carried: a tap buys the weapon itself, with its own starting counts.
  Siege().currency = 1000;
  // The row is looked up again because the earlier one is gone. The price of 250 leaves 750 of the
  // 1000.
  RowOf("SMG")->Buy();
  ASSERT_NE(Carried("SMG"), nullptr);
  EXPECT_EQ(Carried("SMG")->ReserveAmmo, Carried("SMG")->WeaponData->StartReserveAmmo);
  EXPECT_EQ(Siege().currency, 750);
}

TEST_F(SiegeShopTest, EachTabShowsOnlyItsRowsAndAnOpenShopStopsWalking) {
  EXPECT_FALSE(Shop().IsOpened());
  EXPECT_TRUE(UiButtons::CanWalk());
  Shop().OpenShopUi();
  EXPECT_TRUE(Shop().IsOpened());
  EXPECT_FALSE(UiButtons::CanWalk());
  for (std::int32_t tab : {0, 1}) {
    Shop().OpenTab(tab);
    for (const auto& row : Shop().ShopItems)
      EXPECT_EQ(row->gameObject().ActiveSelf(), static_cast<std::int32_t>(row->ShopItem.Type) == tab)
          << row->ShopItem.name;
  }
  Shop().ToggleShopUi();
  EXPECT_FALSE(Shop().IsOpened());
  EXPECT_TRUE(UiButtons::CanWalk());
}

}  // namespace
