// The Siege round, one on the "Modes/GameMode" object of every game scene. The host starts the siege
// once every player is ready, counts down, spawns each wave's operators one at a time, ends the wave
// when none of them is left, pays the players and brings the dead back; every peer keeps the local
// player's money and medkits and hears which crate is defended. The waves go on until the match is
// lost or left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modes/siege_waves_data.h"
#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_variable.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/physics/sphere_collider.h"
#include "platform/time/routine.h"

class SiegeSupply;

class SiegeManager : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kSetCurrencyCall = 742571611u;
  static constexpr std::uint32_t kAddCurrencyCall = 1808186990u;
  static constexpr float kFirstCountdown = 15;
  // The spawner waits while this many operators are in the list.
  static constexpr std::size_t kMaxOperators = 20;
  // Money per completed wave, times the number of waves completed.
  static constexpr std::int32_t kWavePay = 10;
  static constexpr float kMedkitHeal = 35;

  static inline platform::PeerLocal<platform::Ref<SiegeManager>> instance;
  // Where searching operators look for the crate: the scene's crates, then its roam points.
  static inline platform::PeerLocal<std::vector<platform::Vector3>> PossibleSupplyPoints;

  // The id of the defended crate; 0 until the host has chosen one.
  platform::NetworkVariable<std::int32_t> NetworkSupply{this, 0};
  // Host: the defended crate once an operator has seen it; cleared at each wave's beginning and end.
  platform::Ref<platform::Transform> SupplyPoint;
  std::vector<platform::Ref<platform::SphereCollider>> OperatorSpawns;
  SiegeWavesData WaveData;
  // Seconds until the next wave begins.
  float StartingTimer = 0;
  // Index of the current or next wave, from 0.
  std::int32_t wave = 0;
  // Host: the siege has begun.
  bool GameStarted = false;
  // Host: a wave is running.
  bool WaveStarted = false;
  // Host: operators spawned and not yet pruned.
  std::vector<platform::Ref<platform::GameObject>> Operators;
  // The local player's money and medkits, on every peer.
  std::int32_t currency = 0;
  std::int32_t MedKits = 0;
  // Seconds between a wave's end and the next one's beginning; a scene may set another value.
  float WaveStartTimer = 30;
  // Host, custom map: its "Siege op. spawnpoint" blocks.
  std::vector<platform::Vector3> CustmOperatorSpawnpoints;

  SiegeManager();

  // The countdown title for a wave index and the seconds left, rounded half to even.
  static std::string CountdownTitle(std::int32_t wave, float secondsLeft);
  // The operator count multiplier of the "difficulty" option's value: 0..3 give 1..4, anything else 1,
  // and -1 (no such option) also logs an error.
  static std::int32_t DifficultyMultiplier(std::int32_t difficulty);
  // A point in a spawn sphere: `unit` is a point in the unit circle, `radius` the sphere's and
  // `scaleX` its object's local x scale; the height is the centre's.
  static platform::Vector3 PointInSpawnSphere(platform::Vector3 centre, float radius, float scaleX,
                                              platform::Vector2 unit);

  // Host: starts the siege once per match; later calls are ignored.
  void Begin();
  // The number on the loss screen: the current wave index plus one.
  std::int32_t GetWaveCount() const { return wave + 1; }
  // Host: loses the siege when no player is alive.
  void CheckAlivePlayers();

  // The local player's purse and medkits, for the shop.
  bool CanAfford(std::int32_t cost) const { return currency >= cost; }
  void RemoveCurrency(std::int32_t value);
  void AddMedkits(std::int32_t count);
  // The heal button: uses one medkit, when there is one, to heal the local player.
  void OnHeal();

  // Host: sets or adds to the money of the listed clients, or of every peer when the list is empty.
  void SetCurrecny_ClientRpc(std::int32_t value, const std::vector<std::uint64_t>& clients = {});
  void AddCurrecny_ClientRpc(std::int32_t value, const std::vector<std::uint64_t>& clients = {});

  // The operators' crate search.
  static void SetSupplyPoints(const std::vector<platform::Ref<SiegeSupply>>& supplies);
  // A place drawn uniformly from PossibleSupplyPoints; the zero vector when there is none.
  platform::Vector3 GetRandomSupplyPoint() const;
  void SetFoundSupply(platform::Transform& point) { SupplyPoint = &point; }
  static bool SuppliesFound();

  // Host: one operator of the entry at a spawn place, warped, spawned for every peer and armed with
  // one of the entry's weapons; needs a spawn place.
  void SpawnOperator(const SiegeWave& entry);

  void Awake() override;
  void Start() override;
  void OnNetworkSpawn() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartWave();
  void WaveEnded();
  // Host, one per wave: creates the entry's operators, at most kMaxOperators in the list at a time.
  platform::Routine SpawnOperators(SiegeWave entry);
  bool HasSpawnPlace() const;
  platform::Vector3 GetOperatorSpawnPoint() const;
  void ReadCustomSpawnpoints();
  void SendCurrency(std::uint32_t call, std::int32_t value, const std::vector<std::uint64_t>& clients);
  void SetCurrencyReceived(std::int32_t value);
  void AddCurrencyReceived(std::int32_t value);
  void ShowCurrency() const;
  // Every crate of the scene hears the host's choice.
  void SupplyChosen() const;

  platform::Subscription supplySubscription_ = 0;
};
