// One weapon of the weapon table, authored with the local player's rig and looked up by name. Its
// index in the table is its weapon number on the wire.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/weapon_recoil.h"
#include "platform/base/math.h"
#include "platform/object/field_codec.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

struct WeaponData {
  // The key compared everywhere; also the prefix of its hand states ("<name>Hit", "<name>Throw").
  std::string name;
  std::string DisplayName;
  // The hands animator's "WeaponId" for this weapon.
  std::int32_t Weaponid = 0;
  platform::Ref<platform::GameObject> ViewModel;
  std::vector<platform::Ref<platform::GameObject>> AdditionalObjects;
  // When set, the muzzle flash and tracer follow it and play on shots.
  platform::Ref<platform::Transform> Muzzle;
  // The icon on the weapon strip, a texture name.
  std::string HudImage;
  // Left out of the Demolition loadout.
  bool WeaponDisabled = false;
  // Thrown with the throw button; its projectile is what is thrown.
  bool Throwable = false;
  // Shots spend nothing and may fire from an empty magazine.
  bool CustomAmmunitionSpend = false;
  platform::TemplateRef Projectile;
  float DestructionVoxelSize = 0.02f;
  // Also the scatter radius of a melee weapon's damage points.
  float DestructionRadius = 0.02f;
  // Damage to what a ray hits; 0 hurts nothing.
  float PlayerDamage = 0;
  std::string HitSound;
  std::string ReloadSound;
  std::string TimedReloadSound;
  std::string ShellDropSound;
  // A shot does only its common part; the weapon's own component does the rest.
  bool customDamageLogic = false;
  // x: pitch kick, y: range of the yaw kick (-y..y), in degrees.
  platform::Vector2 Recoil{0};
  float AngularRecoil = 0;
  bool melee = false;
  bool meleeInstant = false;
  // Above 1, for melee weapons: structure damage points scattered around the hit.
  std::int32_t HitPointsCount = 0;
  // Pellet rays per shot (0: one ray); such a weapon fires during its reload and loads shell by shell.
  std::int32_t shotgunPellets = 0;
  // Least seconds between two shots; 0 for none.
  float CustomShootInterval = 0;
  std::int32_t MaxAmmo = 0;
  // Reserve given with the weapon; 0 means it has no reserve.
  std::int32_t StartReserveAmmo = 0;
  bool ADS = false;
  // When set, a shot kicks the hands with it instead of playing the hit state, paced by the interval.
  std::optional<WeaponRecoil> ProceduralRecoil;

  const std::string& GetDisplayName() const { return DisplayName.empty() ? name : DisplayName; }
};
