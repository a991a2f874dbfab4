// The sandbox spawn menu of Demolition: a grid of weapons, characters, props and vehicles placed in
// front of the camera with one tap, an undo of the player's own newest placement, a clean-up of
// everything placed, and the host's switches for the match. The host creates every placed object; a
// client asks through the session's spawn request. The menu panel is the first child of the menu's
// object.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/rpc_types.h"
#include "platform/object/field_codec.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

struct SpawnMenuItem {
  enum class SpawnItemType { Weapon = 0, Npc = 1, Prop = 2, Vehicle = 3 };

  // A text key, shown localised on the grid button.
  std::string Name;
  std::string Image;
  platform::TemplateRef Prefab;
  SpawnItemType ItemType = SpawnItemType::Weapon;

  bool operator==(const SpawnMenuItem&) const = default;
};

struct SpawnMenuItemsData {
  // An item's index is its id in a client's spawn request: append only.
  std::vector<SpawnMenuItem> Items;
};

class SpawnMenu : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kTogglePvpCall = 3786167928u;
  static constexpr std::uint32_t kUndoCall = 3692066737u;
  static constexpr const char* kButtonTemplate = "Ui/SpawnItem";
  // How far ahead of the camera an item is placed, and how far out from the surface it hits.
  static constexpr float kReach = 10;
  static constexpr float kSurfaceOffset = 0.5f;

  static inline platform::PeerLocal<platform::Ref<SpawnMenu>> instance;
  SpawnMenuItemsData itemsData;
  // Shown behind the panel while the menu is open.
  platform::Ref<platform::GameObject> backGround;
  platform::Ref<platform::Transform> GridViewParent;
  // Single player: the objects placed, oldest first.
  std::vector<platform::Ref<platform::GameObject>> undoList;
  // Shown only to the host and in single player.
  std::vector<platform::Ref<platform::GameObject>> HostButtons;
  // Host of a network game: each requesting client's placed objects, oldest first.
  std::map<std::uint64_t, std::vector<platform::Ref<platform::GameObject>>> UndoLists;

  SpawnMenu();

  static bool SpawnMenuOpened();
  void ToggleSpawnMenu();
  void OpenSpawnMenu();
  void CloseSpawnMenu();
  // Rebuilds the grid; a vehicle shows only where the scene allows vehicles.
  void LoadItems();

  // Places one item for the requesting client, at `pos` or, without one, in front of the camera.
  void SpawnItem(const SpawnMenuItem& item, std::optional<platform::Vector3> pos, std::uint64_t clnt);
  // Removes the caller's newest placed object that still exists.
  void Undo();
  // Removes everything placed.
  void Cleanup();

  // The host's switches, from the menu's toggles.
  void ToggleAi(bool state);
  void ToggleFire(bool state);
  void ToggleAiShoot(bool state);
  void ToggleNpcSpawn(bool state);
  void TogglePvp(bool state);

  // Host: player-versus-player damage on every peer.
  void TogglePvp_ClientRpc(bool state);
  void Undo_ServerRpc();

  void Awake() override;
  void Start() override;

 private:
  platform::GameObject* Panel() const;
  void Show(bool shown);
  // The host's refusals of an item: characters and vehicles the match forbids, a position not finite.
  bool Refused(const SpawnMenuItem& item, const std::optional<platform::Vector3>& pos, std::uint64_t clnt) const;
  platform::Vector3 PositionAhead() const;
  void Place(const SpawnMenuItem& item, platform::Vector3 pos, std::uint64_t clnt);
  void TogglePvpReceived(bool state);
  void UndoReceived(platform::ServerRpcParams params);
  static void RemoveNewest(std::vector<platform::Ref<platform::GameObject>>& list);
  static void RemoveAll(std::vector<platform::Ref<platform::GameObject>>& list);
};
