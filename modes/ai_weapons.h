// An AI soldier's weapon set: the rows its template carries, scaled once for the match difficulty,
// the choice of weapon, the firing cadence and hitscan shots on the host, and the shots' effects on
// every peer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modes/ai_weapon.h"
#include "platform/audio/audio_source.h"
#include "platform/base/math.h"
#include "platform/fx/particle_system.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/ref.h"

class AiBase;
class AiTarget;

class AiWeapons : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kSwitchWeaponCall = 2471589324u;
  static constexpr std::uint32_t kPlayShootEffectsCall = 3094162128u;
  // The layer of AI bodies, which only a shot with friendly fire hurts.
  static constexpr int kAiLayer = 14;
  static constexpr float kShotRange = 100;

  platform::Ref<AiBase> ai;
  std::vector<AiWeapon> Weapons;
  // The index in Weapons of the selected row; none before a weapon is chosen.
  std::optional<std::size_t> SelectedWeapon;
  // Its position is the muzzle from which shots are cast.
  platform::Ref<platform::ParticleSystem> Tracer;
  platform::Ref<platform::ParticleSystem> MuzzleFlash;
  platform::Ref<platform::AudioSource> audioSource;
  // Seconds until the next shot may fire.
  float WeaponInterval = 0;

  AiWeapons();

  // The selected row, or none.
  const AiWeapon* Selected() const;
  // The selected weapon's attack range; 0 with none selected.
  float AttackRange() const;
  void SwitchWeapon(std::size_t row);
  // Host: every peer selects the first row of that name; no such row changes nothing.
  void SwitchWeapon_ClientRpc(const std::optional<std::string>& weaponName);
  // Host, every frame of an attack: fires when the countdown has run out.
  void TryShootWeapon(const AiTarget& traget, float intervalMultiplier, bool shootAtBots);
  // Host: one hitscan shot at the target.
  void Shoot(const AiTarget& target, bool FriendlyFire);
  void PlayShootEffects_ClientRpc(platform::Vector3 direction);
  void PlayShootEffects(platform::Vector3 direction);

  void Awake() override;

 private:
  void SwitchWeaponReceived(std::optional<std::string> weaponName);
};
