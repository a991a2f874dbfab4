// The local inventory on the rig from its template: selection, the weapon strip, the ammunition
// counter, resupply, gifts, picking up, automatic reload and the look ray's buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/inventory_world_item.h"
#include "combat/weapon_test_world.h"
#include "core/ui_fade_out.h"
#include "modes/gamemode_manager.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

using platform::Vector3;

// Runs the inventory against a strip object of its own, so the entries can be counted and read
// without a full HUD.
class InventoryTest : public ::testing::Test {
 protected:
  InventoryTest() {
    platform::GameObject& strip = scene_.World().CreateGameObject("WeaponsUi");
    // Without a strip parent UpdateWeaponHud only refreshes the counter and makes no entries.
    scene_.Inventory().WeaponsUi = &strip.transform();
  }
  // Carries exactly these weapons, the first in hands.
  void Carry(std::initializer_list<const char*> names) {
    PlayerInventory& inventory = scene_.Inventory();
    // WeaponInHands still points to its old entry until SelectWeapon runs; shared ownership keeps
    // that entry alive in the meantime.
    inventory.items.clear();
    for (const char* name : names) inventory.GiveItem(name);
    inventory.SelectWeapon(0, false);
  }
  // Each GiveItem and SelectWeapon rebuilds the strip, and old entries can still be listed while
  // they are being destroyed, so they are left out here.
  std::vector<platform::Transform*> Strip() const {
    std::vector<platform::Transform*> live;
    for (platform::Transform* entry : scene_.Inventory().WeaponsUi->Children()) {
      if (!entry->gameObject().IsBeingDestroyed()) live.push_back(entry);
    }
    return live;
  }

  WeaponTestWorld scene_;
};

TEST_F(InventoryTest, SelectionWrapsAroundBothEnds) {
  Carry({"SledgeHammer", "M1911", "Rifle"});
  PlayerInventory& inventory = scene_.Inventory();
  // From index 0 this asks for -1, which wraps to 2; the step after it asks for 3 and wraps to 0.
  inventory.SelectPreviousWeapon();
  EXPECT_EQ(inventory.GetWeaponInHands(), "Rifle");
  inventory.SelectNextWeapon();
  EXPECT_EQ(inventory.GetWeaponInHands(), "SledgeHammer");
  // With one weapon both steps leave the range, to 1 and to -1, and both must come back to index
  // 0.
  Carry({"M1911"});
  inventory.SelectNextWeapon();
  inventory.SelectPreviousWeapon();
  EXPECT_EQ(inventory.GetWeaponInHands(), "M1911");
  EXPECT_TRUE(scene_.Rig().GetWeaponData("M1911")->ViewModel->ActiveSelf()) << "the view model in hands shows";
  EXPECT_FALSE(scene_.Rig().GetWeaponData("Rifle")->ViewModel->ActiveSelf());
}

TEST_F(InventoryTest, TheStripShowsTheWeaponInHandsFirstAndFadesTheOthers) {
  Carry({"SledgeHammer", "M1911", "Rifle"});
  // Index 1 is chosen so the rotation has weapons on both sides: the one after it comes second and
  // the one before it last.
  scene_.Inventory().SelectWeapon(1, false);
  scene_.Frames(1);
  const std::vector<platform::Transform*> strip = Strip();
  ASSERT_EQ(strip.size(), 3u);
  struct Row {
    const char* name;
    const char* label;
    float background, foreground;
  };
  // The labels keep the positions in the list, so they read 2, 3, 1. A background of -1 marks the
  // entry in hands, which must carry no UiFadeOut and whose colours aren't compared.
  const Row rows[] = {{"M1911", "2", -1, -1}, {"Rifle", "3", 0.08f, 0.5f}, {"SledgeHammer", "1", 0.02f, 0.25f}};
  for (std::size_t i = 0; i < 3; ++i) {
    platform::GameObject& entry = strip[i]->gameObject();
    EXPECT_EQ(entry.Name(), rows[i].name);
    EXPECT_EQ(entry.GetComponentInChildren<platform::Text>()->text, rows[i].label);
    EXPECT_EQ(entry.GetComponent<UiFadeOut>() != nullptr, rows[i].background >= 0);
    if (rows[i].background < 0) continue;
    EXPECT_FLOAT_EQ(entry.GetComponent<platform::Image>()->color.a, rows[i].background);
    EXPECT_FLOAT_EQ(strip[i]->GetChild(0)->gameObject().GetComponent<platform::Image>()->color.a, rows[i].foreground);
    EXPECT_FLOAT_EQ(entry.GetComponentInChildren<platform::Text>()->color.a, rows[i].foreground);
  }
  EXPECT_EQ(strip[0]->GetChild(0)->gameObject().GetComponent<platform::Image>()->sprite,
            "textures/Icons/Weapons/M1911.png");
  // By now the faded entries have to be gone; the one in hands remains because it was given no
  // UiFadeOut.
  scene_.Frames(250);
  ASSERT_EQ(Strip().size(), 1u);
  EXPECT_EQ(Strip().front()->gameObject().Name(), "M1911");
}

TEST_F(InventoryTest, TheCounterShowsInfinityTheMagazineOrMagazineAndReserve) {
  struct Case {
    const char* weapon;
    int ammo, reserve;
    const char* text;
  };
  // The Grenade case sets a reserve of 5 on purpose: its row starts without a reserve, so the
  // counter must ignore the entry's and show the magazine alone.
  for (const Case& c : {Case{"SledgeHammer", 0, 0, "∞"}, Case{"Grenade", 3, 5, "3"}, Case{"M1911", 12, 36, "12/36"}}) {
    InventoryItem& item = scene_.Select(c.weapon);
    item.Ammo = c.ammo;
    item.ReserveAmmo = c.reserve;
    // The counts were written straight into the entry, which redraws nothing, so the counter is
    // refreshed by hand.
    scene_.Inventory().UpdateAmmoText();
    EXPECT_EQ(scene_.Inventory().AmmoText->text, c.text) << c.weapon;
  }
}

TEST_F(InventoryTest, ResupplyRefillsTheReserveAndTheHammerFiveFoldOnlyInBuilding) {
  Carry({"Rifle", "BuildingHammer", "C4"});
  PlayerInventory& inventory = scene_.Inventory();
  InventoryItem& rifle = *inventory.items[0];
  InventoryItem& hammer = *inventory.items[1];
  InventoryItem& c4 = *inventory.items[2];
  const int hammerMagazine = hammer.WeaponData->MaxAmmo;
  // The counts are set again for each mode, so the second pass can't succeed on what the first one
  // left behind.
  for (auto mode : {GamemodeManager::Gamemode::Demolition, GamemodeManager::Gamemode::Building}) {
    GamemodeManager::CurrentGamemode = mode;
    rifle.Ammo = 10;
    rifle.ReserveAmmo = 0;
    hammer.Ammo = 0;
    c4.Ammo = 0;
    inventory.Resupply();
    EXPECT_EQ(rifle.Ammo, 10);
    // The rifle's full total is 120, so 10 rounds in the magazine leave 110 for the reserve, in
    // either mode.
    EXPECT_EQ(rifle.ReserveAmmo, 110);
    EXPECT_EQ(c4.Ammo, 3);
    EXPECT_EQ(hammer.Ammo, mode == GamemodeManager::Gamemode::Building ? 5 * hammerMagazine : hammerMagazine);
  }
  // The mode is a static setting, not part of the fixture, so the test puts it back.
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Demolition;
}

TEST_F(InventoryTest, GiftsGoToTheReserveOrToAMagazineWithoutOne) {
  Carry({"M1911", "Grenade"});
  PlayerInventory& inventory = scene_.Inventory();
  inventory.GiveAmmo("M1911", 10);
  inventory.GiveAmmo("Grenade", 2);
  // The Rifle isn't carried, so this gift must change nothing and add no weapon.
  inventory.GiveAmmo("Rifle", 10);
  // The pistol starts with 35 in reserve, so 10 more make 45. The Grenade has no reserve in its
  // row, so its 2 raise the magazine from 3 to 5.
  EXPECT_EQ(inventory.items[0]->ReserveAmmo, 45);
  EXPECT_EQ(inventory.items[1]->Ammo, 5);
  EXPECT_EQ(inventory.items[1]->ReserveAmmo, 0);
  // The reward goes to the selected weapon, here the pistol at index 0, and is one magazine: 45 +
  // 7 = 52.
  inventory.KillReward();
  EXPECT_EQ(inventory.items[0]->ReserveAmmo, 52);
  // A weapon already carried and a name without a row must both leave the list at two entries.
  inventory.GiveItem("M1911");
  inventory.GiveItem("NoSuchWeapon");
  EXPECT_EQ(inventory.items.size(), 2u);
}

// Adds items placed in front of the view, near enough for the look ray to find them.
class PickupTest : public InventoryTest {
 protected:
  InventoryWorldItem& ItemAhead(const char* name) {
    platform::GameObject* item = platform::Content::Instantiate(scene_.World(), std::string("Items/") + name);
    item->transform().SetPosition(scene_.View().Position() + Vector3(0, 0, 1.5f));
    return *item->GetComponent<InventoryWorldItem>();
  }
};

TEST_F(PickupTest, PickingUpAddsTheWeaponOnceAndRemovesTheItem) {
  Carry({"M1911"});
  ItemAhead("Shotgun");
  scene_.Frames(1);
  // The HUD in this scene may come without a pick-up button; if there is one, it must be showing.
  EXPECT_TRUE(UiButtons::instance.Get()->PickupButton == nullptr ||
              UiButtons::instance.Get()->PickupButton->ActiveSelf());
  ASSERT_TRUE(scene_.Rig().LookingAt);
  EXPECT_TRUE(scene_.Rig().LookingAt->gameObject().CompareTag("Item"));
  scene_.Rig().PickupButtonPressed();
  scene_.Frames(1);
  EXPECT_TRUE(scene_.Inventory().HasItem("Shotgun"));
  // The item keeps DefaultAmmo set, so the counts come from the row: MaxAmmo 6 and
  // StartReserveAmmo 24.
  EXPECT_EQ(scene_.Inventory().items.back()->Ammo, 6);
  EXPECT_EQ(scene_.Inventory().items.back()->ReserveAmmo, 24);
  EXPECT_EQ(scene_.Inventory().GetWeaponInHands(), "M1911") << "a pick-up is not selected";
  EXPECT_EQ(scene_.World().FindObjectOfType<InventoryWorldItem>(), nullptr);
  // The ray must let go of the item once it is removed.
  EXPECT_FALSE(scene_.Rig().LookingAt);

  // PickUp returns at HasItem before it requests the removal, so this second item must outlast the
  // button press.
  ItemAhead("Shotgun");
  scene_.Frames(1);
  scene_.Rig().PickupButtonPressed();
  scene_.Frames(1);
  EXPECT_EQ(scene_.Inventory().items.size(), 2u) << "a carried weapon is not taken twice";
  EXPECT_NE(scene_.World().FindObjectOfType<InventoryWorldItem>(), nullptr) << "and the item stays";
}

TEST_F(PickupTest, WithoutDefaultAmmunitionTheItemsOwnCountsAreGiven) {
  Carry({"M1911"});
  InventoryWorldItem& item = ItemAhead("RPG");
  // A magazine of 0 also shows that an empty count is taken as it is and not replaced by the
  // row's.
  item.DefaultAmmo = false;
  item.Ammo = 0;
  item.ReserveAmmo = 2;
  item.PickUp();
  EXPECT_EQ(scene_.Inventory().items.back()->Ammo, 0);
  EXPECT_EQ(scene_.Inventory().items.back()->ReserveAmmo, 2);
}

TEST_F(InventoryTest, AutoReloadStartsOnlyWithTheSettingOnAndAReserveLeft) {
  struct Case {
    bool setting;
    int reserve;
    bool reloads;
  };
  int reloads = 0;
  // The lambda refers to the local counter, which outlives the frames run below.
  scene_.Rig().onReload.Subscribe([&reloads] { ++reloads; });
  // Each of the first two cases lacks one condition, the setting or the reserve; the third has
  // both. The magazine is empty in all of them.
  for (const Case& c : {Case{false, 30, false}, Case{true, 0, false}, Case{true, 30, true}}) {
    SettingsManager::AutoReload = c.setting;
    InventoryItem& rifle = scene_.Select("Rifle");
    rifle.Ammo = 0;
    rifle.ReserveAmmo = c.reserve;
    scene_.Ready();
    // Cleared after the setup, so a reload begun while the weapon was being readied doesn't count.
    reloads = 0;
    scene_.Frames(1);
    // Any number above zero passes, since Update may ask again while the magazine stays empty.
    EXPECT_EQ(reloads > 0, c.reloads);
  }
  SettingsManager::AutoReload = false;
}

TEST_F(InventoryTest, AnEmptyLoadoutLeavesNothingInHandsAndNoWeaponWork) {
  PlayerInventory& first = scene_.Inventory();
  first.items.clear();
  first.WeaponInHands = nullptr;
  // With no rows on the rig the loadout has nothing to offer, so the inventory added below starts
  // empty.
  scene_.Rig().weapons.clear();
  platform::GameObject& holder = scene_.World().CreateGameObject("Inventory");
  // Its Awake makes it the current instance, so what the rig does from here on meets an inventory
  // without weapons.
  PlayerInventory& empty = holder.AddComponent<PlayerInventory>();
  empty.WeaponsUi = first.WeaponsUi;
  EXPECT_TRUE(empty.items.empty());
  EXPECT_EQ(empty.WeaponInHands, nullptr);
  // The frames and calls that follow check no result of their own; they must simply get through
  // with nothing in hands.
  scene_.Rig().Shooting = true;
  scene_.Frames(3);
  empty.SelectNextWeapon();
  scene_.Rig().Reload();
  scene_.Rig().ThrowButtonPressed();
  scene_.Rig().OnHit();
  // Start has run during the frames and may have replaced the strip parent with the HUD's, so it
  // is set again.
  empty.WeaponsUi = first.WeaponsUi;
  empty.UpdateWeaponHud(false);
  scene_.Frames(1);
  EXPECT_TRUE(Strip().empty());
  EXPECT_EQ(empty.GetWeaponInHands(), "");
}

TEST_F(InventoryTest, TheLookRayOffersTheButtonsOfWhatItSees) {
  UiButtons& hud = *UiButtons::instance.Get();
  for (UiButtons::Object* button : {&hud.ResupplyButton, &hud.ShopButton}) {
    platform::GameObject& object = scene_.World().CreateGameObject("Button");
    // The buttons start hidden, so one that shows later was switched on by the look ray.
    object.SetActive(false);
    *button = &object;
  }
  platform::GameObject& crate = scene_.Block("Crate", scene_.View().Position() + Vector3(0, 0, 2), {1, 1, 1});
  crate.SetTag("SupplyCrate");
  struct Case {
    GamemodeManager::Gamemode mode;
    bool resupply, shop;
  };
  using Mode = GamemodeManager::Gamemode;
  // The same crate offers resupply in Demolition, the shop in Siege and nothing in Building, so
  // the mode alone makes the difference.
  for (const Case& c : {Case{Mode::Demolition, true, false}, Case{Mode::Siege, false, true},
                        Case{Mode::Building, false, false}}) {
    GamemodeManager::CurrentGamemode = c.mode;
    // Both are hidden before each case, so a button left on by the previous mode can't satisfy the
    // check.
    hud.ResupplyButton->SetActive(false);
    hud.ShopButton->SetActive(false);
    scene_.Frames(1);
    EXPECT_EQ(hud.ResupplyButton->ActiveSelf(), c.resupply);
    EXPECT_EQ(hud.ShopButton->ActiveSelf(), c.shop);
  }
  GamemodeManager::CurrentGamemode = Mode::Demolition;
  crate.SetActive(false);
  // Shown by hand with the crate gone, so the ray has to hide it actively and not merely leave it
  // off.
  hud.ResupplyButton->SetActive(true);
  scene_.Frames(1);
  EXPECT_FALSE(hud.ResupplyButton->ActiveSelf()) << "looking away hides it";
}

TEST_F(InventoryTest, EachModeStartsWithItsOwnWeapons) {
  using Mode = GamemodeManager::Gamemode;
  struct Case {
    Mode mode;
    std::vector<std::string> names;
    int hammer;  // the building hammer's magazine as a share of the row's
  };
  WeaponData& hammerRow = *scene_.Rig().GetWeaponData("BuildingHammer");
  // Copied before any loadout is built, because Demolition changes the row's MaxAmmo.
  const int magazine = hammerRow.MaxAmmo;
  // Demolition stands last since it doubles the row; the shares of the earlier modes are measured
  // against the undoubled count.
  for (const Case& c : {Case{Mode::Siege, {"SledgeHammer", "BuildingHammer", "M1911"}, 1},
                        Case{Mode::Building, {"BuildingHammer"}, 5},
                        Case{Mode::Demolition,
                             {"SledgeHammer", "BuildingHammer", "M1911", "Rifle", "Grenade", "C4", "Flamethrower", "Carbine", "SMG"},
                             2}}) {
    GamemodeManager::CurrentGamemode = c.mode;
    std::vector<std::string> names;
    int hammer = 0;
    for (const auto& item : GamemodeManager::GetLoadout()) {
      names.push_back(item->WeaponData->name);
      // Entries point to the rig's rows and don't copy them, so comparing addresses finds the
      // hammer.
      if (item->WeaponData == &hammerRow) hammer = item->Ammo;
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(hammer, c.hammer * magazine);
  }
  EXPECT_EQ(hammerRow.MaxAmmo, 2 * magazine) << "Demolition doubles the row itself";
  GamemodeManager::CurrentGamemode = Mode::Demolition;
}

// An offset of 1 moves the first element to the end and an offset of 0 changes nothing.
// UpdateWeaponHud relies on this to put the weapon in hands first.
TEST(InventoryRotate, TurnsTheListLeft) {
  EXPECT_EQ(PlayerInventory::Rotate(std::vector<int>{1, 2, 3, 4}, 1), (std::vector<int>{2, 3, 4, 1}));
  EXPECT_EQ(PlayerInventory::Rotate(std::vector<int>{1, 2, 3}, 0), (std::vector<int>{1, 2, 3}));
}

}  // namespace
