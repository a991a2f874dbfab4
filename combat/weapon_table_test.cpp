// The weapon table authored with the local player's rig: the single list every other part of the
// game names weapons from, in its fixed order, with the templates, hand states and clips it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "combat/weapon_test_world.h"
#include "platform/anim/animator_controller.h"
#include "platform/audio/clip_library.h"

namespace {

struct Row {
  const char* name;
  float damage;
};

// Append only: a row's index is its weapon number on the wire.
const std::vector<Row> kTable = {{"SledgeHammer", 50}, {"BuildingHammer", 0}, {"M1911", 25}, {"Rifle", 20},
                                 {"Shotgun", 12},      {"RPG", 0},            {"Grenade", 0}, {"C4", 0},
                                 {"Flamethrower", 0},  {"Carbine", 15},       {"SMG", 9}};

TEST(WeaponTable, HoldsTheWeaponsInTheirFixedOrderWithWhatEachNeeds) {
  WeaponTestWorld scene;
  const std::vector<WeaponData>& weapons = scene.Rig().weapons;
  ASSERT_EQ(weapons.size(), kTable.size());
  auto hands = platform::AnimatorController::Load("Player/Hands");
  ASSERT_TRUE(hands);
  platform::ClipLibrary clips;
  clips.LoadFromContent();
  auto clip = [&clips](const std::string& name) { return name.empty() || clips.Has(name); };
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    const WeaponData& row = weapons[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.name, kTable[i].name);
    EXPECT_EQ(row.Weaponid, static_cast<int>(i));
    EXPECT_FLOAT_EQ(row.PlayerDamage, kTable[i].damage);
    EXPECT_LE(row.PlayerDamage, Damagable::kLargestHitDamage);
    EXPECT_FALSE(row.GetDisplayName().empty());
    EXPECT_TRUE(row.ViewModel);
    EXPECT_TRUE(std::filesystem::exists(platform::Content::Root() / row.HudImage)) << row.HudImage;
    EXPECT_TRUE(row.Projectile.Empty() || platform::Content::TemplateExists(row.Projectile.path));
    for (const std::string& sound : {row.HitSound, row.ReloadSound, row.TimedReloadSound, row.ShellDropSound}) {
      EXPECT_TRUE(clip(sound)) << sound;
    }
    EXPECT_GE(hands->FindState(row.name + "Take"), 0);
    EXPECT_GE(hands->FindState(row.name + "Hit"), 0);
    if (row.Throwable) {
      EXPECT_GE(hands->FindState(row.name + "Throw"), 0);
    }
  }
  for (const char* name : {"WeaponSelection", "ShotGunReload", "RifleReload", "GrenadeReload"}) {
    EXPECT_GE(hands->FindState(name), 0) << name;
  }
  EXPECT_TRUE(clips.Has(scene.Rig().HitMarkerSound));
  EXPECT_TRUE(clips.Has(scene.Rig().HeadHitMarkerSound));
  EXPECT_TRUE(scene.Rig().MuzzleFlash && scene.Rig().Tracer && scene.Rig().Ejection);
  for (const char* item : {"Items/Shotgun", "Items/RPG", "Ui/WeaponHudImg"}) {
    EXPECT_TRUE(platform::Content::TemplateExists(item)) << item;
  }
  // The names and flags other parts of the game rely on.
  EXPECT_TRUE(weapons[0].melee);
  EXPECT_EQ(weapons[0].HitPointsCount, 4);
  EXPECT_TRUE(weapons[1].customDamageLogic);
  EXPECT_TRUE(weapons[3].ProceduralRecoil);
  EXPECT_EQ(weapons[4].shotgunPellets, 8);
  EXPECT_FALSE(weapons[5].Muzzle);
  EXPECT_TRUE(weapons[6].Throwable && weapons[6].CustomAmmunitionSpend && weapons[6].customDamageLogic);
  EXPECT_TRUE(weapons[7].Throwable && weapons[7].CustomAmmunitionSpend && weapons[7].customDamageLogic);
}

}  // namespace
