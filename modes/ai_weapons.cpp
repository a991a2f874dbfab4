/*
 * Selects and fires a soldier's weapon, with the host deciding and every receiver showing the
 * result. Awake scales the rows; a switch then goes out by name and each receiver looks up its own
 * row. Shooting runs from the interval check through a ray and its damage to a second call that
 * plays the effects. Until a weapon is selected the range is 0 and shots do nothing.
 */
#include "modes/ai_weapons.h"

#include "combat/damagable.h"
#include "combat/damage_data.h"
#include "core/networking.h"
#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "platform/object/layers.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/time/clock.h"

using platform::Vector3;

namespace {

bool AiMayShoot() {
  // A scene without a manager leaves shooting allowed.
  const GamemodeManager* manager = GamemodeManager::instance.Get().Get();
  return !manager || manager->AiCanShoot;
}

}  // namespace

AiWeapons::AiWeapons() {
  RegisterClientRpc(kSwitchWeaponCall, &AiWeapons::SwitchWeaponReceived);
  RegisterClientRpc(kPlayShootEffectsCall, &AiWeapons::PlayShootEffects);
}

const AiWeapon* AiWeapons::Selected() const {
  // The index is checked on each use because the public row list can change after a selection.
  return SelectedWeapon && *SelectedWeapon < Weapons.size() ? &Weapons[*SelectedWeapon] : nullptr;
}

float AiWeapons::AttackRange() const {
  const AiWeapon* weapon = Selected();
  return weapon ? weapon->AttackRange : 0;
}

void AiWeapons::SwitchWeapon(std::size_t row) {
  if (row >= Weapons.size()) return;
  const AiWeapon& weapon = Weapons[row];
  if (ai) {
    ai->SetHoldingType(weapon.HoldTypeAnimId);
    ai->speedScaler = weapon.SpeedMultiplier;
  }
  SelectedWeapon = row;
  for (const AiWeapon& other : Weapons) {
    // Rows are told apart by address, so two rows with one name still count as different.
    if (other.WeaponInHands) other.WeaponInHands->SetActive(&other == &weapon);
  }
}

void AiWeapons::SwitchWeapon_ClientRpc(const std::optional<std::string>& weaponName) {
  if (Networking::isHost()) SendClientRpc(kSwitchWeaponCall, platform::RpcTargets::All(), weaponName);
}

void AiWeapons::SwitchWeaponReceived(std::optional<std::string> weaponName) {
  for (std::size_t row = 0; row < Weapons.size(); ++row) {
    // The first row with the name wins; a missing or unknown name keeps the current selection.
    if (weaponName && Weapons[row].WeaponName == *weaponName) return SwitchWeapon(row);
  }
}

void AiWeapons::TryShootWeapon(const AiTarget& traget, float intervalMultiplier, bool shootAtBots) {
  const AiWeapon* weapon = Selected();
  if (!AiMayShoot() || !weapon) return;
  // The wait runs down only in calls that don't fire, so it stands still while the caller has no
  // target. At 0.45 s and frames of 0.1 s, five calls bring it to -0.05 and the sixth fires.
  if (WeaponInterval <= 0) {
    WeaponInterval = weapon->Interval * intervalMultiplier;
    Shoot(traget, shootAtBots);
  } else {
    WeaponInterval -= platform::Time::DeltaTime();
  }
}

void AiWeapons::Shoot(const AiTarget& target, bool FriendlyFire) {
  const AiWeapon* weapon = Selected();
  // The tracer is required because its position is the muzzle the ray starts from.
  if (!AiMayShoot() || !weapon || !Tracer) return;
  auto& random = platform::Random::Current();
  if (ai) {
    // A recoil of 4 lifts the spine by 2 to 4 degrees.
    ai->ApplyRecoil(random.Range(0.5f * weapon->recoil, weapon->recoil));
    ai->ShootAnim_ClientRpc();
  }
  const float x = random.Range(-weapon->Spread, weapon->Spread);
  const float y = random.Range(-weapon->Spread, weapon->Spread);
  const float z = random.Range(-weapon->Spread, weapon->Spread);
  const Vector3 muzzle = Tracer->transform().Position();
  const Vector3 direction = platform::Euler(x, y, z) * (target.GetPoint() - muzzle);
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  const platform::LayerMask mask = ~platform::Layers::GetMask({"Player"});
  if (const auto hit = physics.Raycast(muzzle, platform::Normalized(direction), kShotRange, mask); hit && hit->collider) {
    Damagable* damagable = hit->collider->GetComponentInParent<Damagable>();
    // The ray stops at the first collider even when that is another soldier, who then shields
    // whatever is behind without being hurt unless friendly fire is on.
    if (damagable && (damagable->gameObject().Layer() != kAiLayer || FriendlyFire)) {
      damagable->Damage(DamageData(*hit, 0, weapon->damage, hit->collider, {}, std::string(),
                                   DamageData::DamageType::Default));
    }
  }
  // Sent after a miss as well, with the spread already applied, so the tracer follows the ray's
  // direction.
  PlayShootEffects_ClientRpc(direction);
}

void AiWeapons::PlayShootEffects_ClientRpc(Vector3 direction) {
  if (Networking::isHost()) SendClientRpc(kPlayShootEffectsCall, platform::RpcTargets::All(), direction);
}

void AiWeapons::PlayShootEffects(Vector3 direction) {
  const AiWeapon* weapon = Selected();
  if (!weapon) return;
  if (weapon->MuzzleFlash && MuzzleFlash) MuzzleFlash->Play();
  if (audioSource) {
    // Drawn by each receiver for itself, so the pitch of one shot can differ between peers.
    audioSource->pitch = platform::Random::Current().Range(0.6f, 1.6f);
    audioSource->PlayOneShot(weapon->ShootSound, 1);
  }
  if (Tracer) {
    Tracer->Stop();
    Tracer->transform().SetForward(direction);
    Tracer->Play();
  }
}

void AiWeapons::Awake() {
  ai = GetComponent<AiBase>();
  // The rows have to be in place before the object wakes; rows added later keep their authored
  // values.
  ScaleForDifficulty(Weapons, LobbySettings::GetSetting("difficulty"));
}
