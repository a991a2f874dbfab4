/*
 * Tells the content registry which combat types exist and which of their fields content can set.
 * Components, plain records and one enum are entered in a single pass, and nothing is created
 * here. A field left out of its list keeps the value its class gives it, which suits state that
 * belongs to a running object.
 */
#include "combat/combat_types.h"

#include "combat/add_force.h"
#include "combat/blinker.h"
#include "combat/c4_weapon.h"
#include "combat/damagable.h"
#include "combat/destroy_timer.h"
#include "combat/explosion.h"
#include "combat/explosive.h"
#include "combat/fire.h"
#include "combat/flamethrower.h"
#include "combat/helicopter.h"
#include "combat/inventory_world_item.h"
#include "combat/player_inventory.h"
#include "combat/rocket.h"
#include "combat/rocket_launcher.h"
#include "combat/rotator.h"
#include "combat/tank.h"
#include "combat/throwable.h"
#include "combat/transform_up_stabilizer.h"
#include "combat/vehicle.h"
#include "combat/vehicle_ui.h"
#include "combat/weapon_controller.h"
#include "combat/weapon_recoil.h"
#include "platform/object/type_registry.h"

void RegisterCombatTypes(platform::TypeRegistry& registry) {
  // The count itself is listed too, so content can start a timer part of the way: seconds 5 with
  // elapsed 3 leaves 2 seconds. The network object reference is not listed, since Awake looks it
  // up.
  RUBBLE_COMPONENT(registry, DestroyTimer, seconds, elapsed, Disable, paused);
  // DamagedBy and onDamaged are left out: they are filled by hits and subscribers while the game
  // runs.
  RUBBLE_COMPONENT(registry, Damagable, DamagedByFire, OnlyDirectDamage, IgnoreDestructionDamage, damageSound);
  RUBBLE_RECORD(registry, VehicleWheel, collider, DriveWheel);
  RUBBLE_COMPONENT(registry, Vehicle, RotateButtons, Crosshair, ShootButton, ResupplyButton, wheels, Torque,
                   TankSteerTorque, BrakeTorque, MaxSpeed, MaxHealth, MaxSteerAngle, DamageMagnitude, DamageRadius,
                   DamageDepth, Camera, CameraOrbitCenter, ExitPos, CameraDistance, CamLerp, DriverVisual, IsTank,
                   DestroyedModel, LowDamageEffect, HighDamageEffect, CriticalDamageEffect, SelfDamageSound,
                   DamageSelfOnCollision, SelfDamageMagnitude)
      .Field("SelfDamageMultiplier", &Vehicle::SelfDamageMultiplier)
      .Field("DamagedOnlyByExplosive", &Vehicle::DamagedOnlyByExplosive)
      .Field("defaultDamageMultiplier", &Vehicle::defaultDamageMultiplier)
      .Field("Engine", &Vehicle::Engine);
  registry.Component<TransformUpStabilizer>("TransformUpStabilizer");
  RUBBLE_COMPONENT(registry, Rotator, RotationSpeed);
  // The private running time is not listed, so a blinker starts its first lit phase from zero.
  RUBBLE_COMPONENT(registry, Blinker, Interval);
  RUBBLE_COMPONENT(registry, VehicleUi, ResupplyButton, Crosshair, RotateButtons, ShootButton, LeftShootButton);
  RUBBLE_COMPONENT(registry, Tank, WheelsSpeed, LeftWheels, RightWheels, TankTracks, TankTower, TankMuzzle, TankMuzzleEnd,
                   TowerRotationSpeed, ShootForce, ReloadDuration, Rocket, TankShootSound, ShootEffect, TankTowerSound,
                   TankMuzzleAnim, TravelMultiplier);
  RUBBLE_COMPONENT(registry, Helicopter, VerticalForce, TiltForce, PanForce, RocketLauncherMuzzle, LerpForce, Rocket,
                   ReloadDuration, MaxAmmo, ShootSound, HeliAnim, StartDuration);
  RUBBLE_RECORD(registry, WeaponRecoil, X, Y, Z, PosZ, Snap, ReturnSpeed);
  RUBBLE_RECORD(registry, WeaponData, name, DisplayName, Weaponid, ViewModel, AdditionalObjects, Muzzle, HudImage,
                WeaponDisabled, Throwable, CustomAmmunitionSpend, Projectile, DestructionVoxelSize, DestructionRadius,
                PlayerDamage, HitSound, ReloadSound, TimedReloadSound, ShellDropSound, customDamageLogic, Recoil,
                AngularRecoil, melee, meleeInstant, HitPointsCount, shotgunPellets, CustomShootInterval, MaxAmmo,
                StartReserveAmmo, ADS)
      .Field("ProceduralRecoil", &WeaponData::ProceduralRecoil);
  RUBBLE_COMPONENT(registry, WeaponController, HandAnim, weapons, MuzzleFlash, Tracer, Ejection, audioSource,
                   flatAudioSource, HitMarkerSound, HeadHitMarkerSound);
  RUBBLE_COMPONENT(registry, PlayerInventory, InfiniteSupply);
  RUBBLE_COMPONENT(registry, InventoryWorldItem, ItemName, Disappear, DefaultAmmo, Ammo, ReserveAmmo);
  // Because Exploded is listed, content that sets it makes a spent explosive, whose Explode
  // returns at once.
  RUBBLE_COMPONENT(registry, Explosive, explosionForce, ExplosionRadius, VoxelSize, RandomDelay, DamageAi, SpawnFire,
                   Damage, PlayerDamage, Exploded);
  RUBBLE_COMPONENT(registry, Rocket, thruster, CenterOfMass, Velocity, invert, Fuse, explosionForce, ExplosionRadius,
                   VoxelSize, Damage, ExplodeOnlyWithFuse, StaticFromStart, elapsed, DamageAi, PlayerDamage,
                   CustomExplosion);
  // No numbers stand beside these names, so their order has to follow the enumerators. The type
  // field of Throwable, registered next, uses this enum.
  registry.Enum<Throwable::ThrowableType>({"C4", "Grenade"});
  RUBBLE_COMPONENT(registry, Throwable, ThrowForce, type, Sticky, StickSound);
  // It has no fields to list, but its name still has to be known for content to use the component.
  registry.Component<C4weapon>("C4weapon");
  RUBBLE_COMPONENT(registry, RocketLauncher, Rocket);
  // Only the distance and the light can be set; the shake's 0.45 seconds and its force of 0.2 are
  // constants of the class.
  RUBBLE_COMPONENT(registry, Explosion, CameraShakeDistance, Light);
  // All four corners default to zero, so a pair that content leaves unset adds no push or no spin.
  RUBBLE_COMPONENT(registry, AddForce, forceMin, forceMax, angForceMin, angForceMax);
  RUBBLE_COMPONENT(registry, Fire, LifeTimeLeft);
  RUBBLE_COMPONENT(registry, Flamethrower, Fire, auSou, fadein, soundLerp, started);
}
