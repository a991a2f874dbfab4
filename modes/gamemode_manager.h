// The game mode and its rules, one in every game scene on the host and on every client: the current
// mode and the sandbox switches, the per-mode rule queries, spawn points, the starting weapons, the
// Siege ready gate, title line and loss, the match's analytics lines and, in single player, a rare
// encounter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/inventory_item.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_manager.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/time/routine.h"

class GamemodeManager : public platform::NetworkBehaviour {
 public:
  enum class Gamemode { Demolition = 0, Siege = 1, Building = 2, Deathmatch = 3 };
  // The value names, which are also the modes' text form.
  static constexpr std::array<std::string_view, 4> kGamemodeNames{"Demolition", "Siege", "Building", "Deathmatch"};

  static constexpr std::uint32_t kPlayerReadyCall = 4223388756u;
  static constexpr std::uint32_t kUpdateSiegeTitleCall = 1072905489u;
  static constexpr std::uint32_t kSetLossScreenCall = 2802281396u;

  static inline platform::PeerLocal<Gamemode> CurrentGamemode{Gamemode::Demolition};
  static inline platform::PeerLocal<platform::Ref<GamemodeManager>> instance;

  // Authored per scene: the spawn menu lists vehicles.
  bool allowVehicleSpawn = false;
  // Players may hurt each other in Demolition and Deathmatch.
  bool PvpEnabled = true;
  // The host accepts spawn-menu characters.
  bool AllowNpcSpawn = false;
  // AI may act outside Siege, where the level allows it too.
  bool ForceAiEnabled = true;
  bool FireEnabled = true;
  bool AiCanShoot = true;
  // Set by the first Siege loss of the match.
  bool GameEnded = false;

  GamemodeManager();

  static std::string_view GamemodeName(Gamemode mode) { return kGamemodeNames[static_cast<std::size_t>(mode)]; }
  // A value name in any case; none when there is no such mode.
  static std::optional<Gamemode> ParseGamemode(std::string_view name);

  static bool pvpAllowed();
  static bool RespawnEnabled();
  static bool HealthRegenEnabled();
  // Seconds after the last damage before health comes back.
  static float HealthRegenTime() { return 5; }
  static bool AiEnabled();

  // A random spawn position for the mode and map; the zero vector when there is none.
  static platform::Vector3 GetSpawnPoint();
  // The mode's starting weapons, from the local weapon table in its order; in Demolition the building
  // hammer's magazine is doubled in the table itself, for the rest of the scene.
  static std::vector<std::shared_ptr<InventoryItem>> GetLoadout();

  // The local player came up: in Siege it reports ready.
  void PlayerReady();
  // Host, Siege: begins the siege once every player is ready, else shows that it waits.
  void CheckForGameReady();
  static void SiegeSetTitle(const std::string& title);
  // Ends a Siege match, once: kills the living players and shows every peer the loss screen.
  static void SiegeLost(const std::string& Reason);
  void ClientDisconencted(std::uint64_t obj);

  // The encounter routine: every 30 s a 1 in 900 draw calls `nullply`.
  platform::Routine npl();
  // Places one apparition on the ground some way off the local player.
  void nullply();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PlayerReadyServerRpc();
  void PlayerReadyReceived(platform::ServerRpcParams params);
  void UpdateSiegeTitle_ClientRpc(const std::string& txt);
  void UpdateSiegeTitleReceived(std::optional<std::string> txt);
  void SetLossScreen_ClientRpc(const std::string& reason, std::int32_t wave);
  void SetLossScreenReceived(std::optional<std::string> reason, std::int32_t wave);
  // Marks the player's record ready; false when the list holds no record of that id.
  static bool MarkReady(std::uint64_t id);

  platform::Ref<platform::NetworkManager> hooked_;
  platform::Subscription disconnectSubscription_ = 0;
};
