// The map list of the menu: the built-in levels and the custom map files that suit the chosen mode,
// the selected map, the single-player start and the loading routine that starts every match.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/map.h"
#include "platform/anim/animator.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/time/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class MapIconSelection;

class MapSelectionScreen : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kStartLoadingScreenCall = 2194658300u;

  static inline platform::PeerLocal<platform::Ref<MapSelectionScreen>> instance;
  // The selected map; it outlives the menu scene. A scene index of 0 (the menu) means none.
  static inline platform::PeerLocal<Map> selectedMap;
  // The match being started uses a custom map.
  static inline platform::PeerLocal<bool> PlayingOnCustomMap{false};

  platform::Ref<platform::Transform> MaplistParent;
  // The built-in maps in authored order; the menu preselects entries 0, 5 and 9.
  std::vector<Map> Maps;
  platform::Ref<platform::Animator> selectedmapAnim;
  platform::Ref<platform::Text> SelectedMapNameText;
  platform::Ref<platform::Image> SelectedMapIcon;
  std::string CustomMapIcon;
  // Set on a client when the host's loading call arrives.
  bool LoadingStarted = false;

  MapSelectionScreen();

  void OpenMapSelecteionScreen(bool showCustomMaps, bool showOnlyCustomMaps);
  void OnMapSelected(const Map& map);
  static std::string GetMapIcon(const std::string& mapName);
  void CloseMapScreen();
  void ReturnToMenu();
  void OpenMapSettings();
  void OnPlayButtonPressed();
  platform::Routine StartLoadingNetworkScene(std::string sceneName);
  void StartLoadingScreen_ClientRpc(bool custom);

  // The maps of the custom map files in `folder` that `mode` may list, in the folder's order. A file
  // that cannot be read, is no map record or names no level of `levels` is logged and skipped.
  static std::vector<Map> ReadCustomMaps(const std::filesystem::path& folder, GamemodeManager::Gamemode mode,
                                         const std::vector<Map>& levels);

  void Awake() override;

 private:
  void LoadingScreenReceived(bool custom);
  void SetPanelActive(bool active);
  void AddRow(const Map& map);
  std::vector<MapIconSelection*> Rows() const;
};
