// The sandbox spawn menu of Demolition. Only the catalogue, the placement entry and opening and closing
// exist so far. The menu panel is the first child of the menu's object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/field_codec.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

struct SpawnMenuItem {
  enum class SpawnItemType { Weapon = 0, Npc = 1, Prop = 2, Vehicle = 3 };

  std::string Name;
  std::string Image;
  platform::TemplateRef Prefab;
  SpawnItemType ItemType = SpawnItemType::Weapon;
};

struct SpawnMenuItemsData {
  std::vector<SpawnMenuItem> Items;
};

class SpawnMenu : public platform::NetworkBehaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<SpawnMenu>> instance;
  SpawnMenuItemsData itemsData;
  // Shown behind the panel while the menu is open.
  platform::Ref<platform::GameObject> backGround;

  // Places one item for the requesting client. Placing comes with the spawn menu's own issue.
  void SpawnItem(const SpawnMenuItem& item, std::optional<platform::Vector3> pos, std::uint64_t clnt);

  // Opens the menu when it is closed, closes it when open.
  void ToggleSpawnMenu();
  void CloseSpawnMenu();

  void Awake() override;

 private:
  platform::GameObject* Panel() const;
  void Show(bool shown);
};
