// A Deathmatch bot's controller over the AI soldier's body and weapons. On the host it shoots
// whatever it sees, players and other bots alike, chases what is in range, goes to where it last
// saw a target, and otherwise roams between the level's roam points. Its hits, death, body and the
// killer's credit reach every peer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/damage_data.h"
#include "platform/audio/audio_source.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/fx/particle_system.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/field_codec.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/physics/raycast_hit.h"

class AiBase;
class AiTarget;
class AiWeapons;
class Damagable;

class PvPBotAi : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kPlayDamageEffectsCall = 3385467501u;
  static constexpr std::uint32_t kOnDeathCall = 4070321948u;
  static constexpr float kHeadMultiplier = 1.75f;
  // Closer than this to its destination the bot picks a new one.
  static constexpr float kArrived = 3;

  platform::Ref<AiBase> ai;
  platform::Ref<AiWeapons> weapons;
  platform::Ref<Damagable> damagable;
  float Health = 100;
  // The body left on death.
  platform::TemplateRef Ragdoll;
  // The death has been played on this peer.
  bool died = false;
  std::vector<platform::Ref<platform::GameObject>> roamPoints;
  std::vector<platform::Ref<platform::GameObject>> spawnPoints;
  // The roaming destination; zero is none.
  platform::Vector3 RandomPoint{0};
  platform::Ref<platform::AudioSource> aus;
  std::string DamageSound;
  platform::Ref<platform::ParticleSystem> Blood;
  bool spawned = false;
  float lasthitrad = 0;
  platform::RaycastHit lastHit;
  // What the bot sees this frame.
  platform::Ref<AiTarget> target;
  // Where a target was last seen; zero is none.
  platform::Vector3 LastSeenPos{0};
  // The behaviour chosen this frame, for inspection.
  std::string DebugText;

  PvPBotAi();

  // A squared length below 1e-10 counts as the zero point.
  static bool IsZero(platform::Vector3 point) { return platform::SqrMagnitude(point) < 1e-10f; }

  void PlayDamageEffects_ClientRpc();
  void OnDeath_ClientRpc(platform::Vector3 position, platform::Quaternion rotation);

  void Awake() override;
  void OnNetworkSpawn() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnDamaged(const DamageData& data);
  void Engage(AiTarget& seen);
  void Search();
  // A random point still in the level: a roam point, else a spawn point; none when none is left.
  std::optional<platform::Vector3> PickRoamPoint();
  void SelectRandomWeapon();
  void PlayDamageEffectsReceived();
  void OnDeathReceived(platform::Vector3 position, platform::Quaternion rotation);
  void LeaveBody(platform::Vector3 position, platform::Quaternion rotation);
  void CreditKiller();

  platform::Subscription damageSubscription_ = 0;
  bool warnedNoRoamPoint_ = false;
};
