// The one component on everything that can be hurt. It keeps no health: it takes one hit at a
// time, remembers who dealt it, raises onDamaged, and on the host plays a damage sound for everyone.
// Clients never apply damage to a networked target themselves; they ask the host (NetDamage).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/damage_data.h"
#include "platform/base/event.h"
#include "platform/net/network_behaviour.h"

class Damagable : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kNetDamageCall = 4052895745u;
  static constexpr std::uint32_t kPlayDamageSoundCall = 330481610u;
  // No weapon, explosive or fire deals more in one hit; a request above it is forged.
  static constexpr float kLargestHitDamage = 1000.0f;

  platform::Event<DamageData> onDamaged;
  bool DamagedByFire = false;
  bool OnlyDirectDamage = true;
  bool IgnoreDestructionDamage = false;
  platform::Ref<NetworkPlayer> DamagedBy;
  std::vector<std::string> damageSound;

  Damagable();

  // Applies one hit on this peer.
  void Damage(DamageData data);
  // Asks the host to apply a hit; a target that is not a spawned network object takes none.
  void NetDamage(float radius, float force, std::optional<std::string> colliderTag, std::int32_t dType);
  void NetDamage_ServerRpc(float radius, float force, std::optional<std::string> colliderTag, std::int32_t dType);
  void PlayDamageSound_ClientRpc(std::int32_t v, platform::Vector3 pos);

  bool IsPlayer() const;
  bool IsAi() const;

 private:
  void NetDamageReceived(float radius, float force, std::optional<std::string> colliderTag, std::int32_t dType,
                         platform::ServerRpcParams params);
  void PlayDamageSoundReceived(std::int32_t v, platform::Vector3 pos);
};
