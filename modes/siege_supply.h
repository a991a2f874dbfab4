// A supply crate of Siege. The host's first crate picks one of the scene's crates at random as the
// defended one and removes the rest; each client keeps the crate whose id the host names. The
// defended crate's health falls under damage on the host, follows on the clients, and the match is
// lost when it reaches zero.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "combat/damage_data.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/ui/image.h"

class Damagable;

class SiegeSupply : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kUpdateHealthCall = 2041124762u;

  // What a client does with its copy of a crate once the host has named the defended one.
  enum class ClientChoice { Keep, Remove, Defend };

  // The crate the players defend; none until it is chosen.
  static inline platform::PeerLocal<platform::Ref<SiegeSupply>> MainSupplies;
  // Host: every crate found by the first crate; unset again whenever a crate is destroyed.
  static inline platform::PeerLocal<std::optional<std::vector<platform::Ref<SiegeSupply>>>> Supplies;

  // A filled image: health over the maximum.
  platform::Ref<platform::Image> HealthBar;
  float MaxHealth = 600;
  float Health = 0;
  // Derived from the crate's position, the same on every peer.
  std::int32_t id = 0;

  SiegeSupply();

  // X xor 4Z xor 2X of the position's x and z rounded half to even, saturated to 32 bits (a value
  // that is not finite counts as 0), in unsigned arithmetic so that nothing overflows.
  static std::int32_t IdAt(platform::Vector3 position);
  // A chosen id of 0 cannot be told from no choice, so every crate is kept; crates sharing the
  // chosen id are all kept and defended.
  static ClientChoice ChoiceFor(std::int32_t crateId, std::int32_t chosenId);

  // The defended crate's damage handler.
  void SuppliesDamaged(DamageData data);
  // Full health again; the host tells the clients' copies too.
  void RestoreHealth();
  // A client's reaction to the host's choice of crate.
  void UpdateSupply();
  // Host: the clients apply the same damage to their copies.
  void UpdateHealth_ClientRpc(float dmg);

  void Awake() override;
  void OnNetworkSpawn() override;
  void OnDestroy() override;

 private:
  // Host, first crate: chooses the defended crate among all of the scene's.
  void SetUpSupplies();
  void Defend();
  void ShowHealth();
  void UpdateHealthReceived(float dmg);

  platform::Ref<Damagable> damageSource_;
  platform::Subscription damageSubscription_ = 0;
};
