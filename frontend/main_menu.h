// The main menu of the first scene: its panels, the player's nickname, the notice a returning player
// is shown, the two network managers of the menu scene and the mode buttons that open the map list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "modes/gamemode_manager.h"
#include "platform/net/network_manager.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/ui/text.h"

class MainMenu : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<MainMenu>> instance;
  // The nickname, stored as the preference "PlayerName".
  static inline platform::PeerLocal<std::string> PlayerName;
  // A nickname given on the command line: used in place of the stored one, and never stored.
  static inline platform::PeerLocal<std::optional<std::string>> NameFromCommandLine;
  // The online manager and the offline single-player one; kept across scene loads.
  static inline platform::PeerLocal<platform::Ref<platform::NetworkManager>> networkManager;
  static inline platform::PeerLocal<platform::Ref<platform::NetworkManager>> networkManagerSinglePlayer;
  // A notice shown each time the menu starts (kicked, server closed) until the player closes it.
  static inline platform::PeerLocal<std::string> NotificationString;

  platform::Ref<platform::GameObject> Title;
  platform::Ref<platform::GameObject> Buttons;
  platform::Ref<platform::GameObject> BgDarkening;
  platform::Ref<platform::GameObject> webButtons;
  platform::Ref<platform::Text> Version;
  platform::Ref<platform::GameObject> NotificationView;
  platform::Ref<platform::Text> NotificationMessage;

  // A name of 2 characters or fewer is refused with an error line.
  static void SetNickname(std::string_view name);
  static std::string GetPlayerName() { return PlayerName.Get(); }
  // The map list entry a mode's button selects: 0, 5 in Building, 9 in Deathmatch.
  static std::size_t PreselectedMapEntry(GamemodeManager::Gamemode mode);

  void ShowMenu();
  void HideMenu();
  void Notify(std::string_view message);
  void ClearNotificationString();
  void Quit();
  void StartLoadingScreen();
  void OpenSettings();
  void OpenServerBrowser();
  void OpenWorkshop();
  void OpenMapSelectionScreen(GamemodeManager::Gamemode mode, bool showCustomMaps, bool showOnlyCustomMaps);
  void OpenDemolitionMode();
  void OpenSiegeMode();
  void OpenDeathmatchMode();
  void OpenBuildingMode();
  void OpenBuildingModeEdit();

  void Awake() override;
  void Start() override;

 private:
  void SetMenuActive(bool active);
  void OpenModeWithEntry(GamemodeManager::Gamemode mode);
  void AdoptNetworkManagers();
};
