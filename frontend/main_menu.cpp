/*
 * Runs the main menu: it settles which network managers live on, restores the player's name, and
 * sends each button to the screen it opens. Awake sets up the managers, `instance` and the name
 * before Start shows the menu or a pending notice. The mode buttons share one path, which sets the
 * current game mode, opens the map screen and selects a preset entry. The other screens are
 * reached through their own `instance` references, which are checked for null before use.
 */
#include "frontend/main_menu.h"

#include "core/language_manager.h"
#include "core/settings_manager.h"
#include "frontend/loading_screen.h"
#include "frontend/map_selection_screen.h"
#include "frontend/server_browser.h"
#include "frontend/workshop_ui.h"
#include "platform/app/application.h"
#include "platform/app/system_info.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/net_system.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/store/preference_store.h"
#include "world/map_creator.h"

namespace {

constexpr std::size_t kShortestName = 3;

platform::NetworkManager* ManagerOf(const platform::World& world, std::string_view name) {
  platform::GameObject* object = world.Find(name);
  return object ? object->GetComponent<platform::NetworkManager>() : nullptr;
}

}  // namespace

void MainMenu::SetNickname(std::string_view name) {
  // Length is counted in UTF-16 units, not bytes: "Zoë" has 3 and passes although it takes 4 bytes
  // in UTF-8, while "Jo" is refused. A refused name leaves both the current and the stored one
  // unchanged.
  if (platform::text::Utf16Length(name) < kShortestName) {
    platform::Log::Error("Name is shorter than 3 letters");
    return;
  }
  PlayerName = std::string(name);
  platform::PreferenceStore::Default().SetString("PlayerName", name);
}

void MainMenu::Awake() {
  AdoptNetworkManagers();
  MapCreator::MapFirstCreated = false;
  instance = this;
  // A name from the command line is used as given and does not go through SetNickname, so the
  // stored preference is not overwritten.
  const std::optional<std::string>& given = NameFromCommandLine.Get();
  PlayerName = given ? *given : platform::PreferenceStore::Default().GetString("PlayerName");
}

// The managers kept from the first visit win over the copies a reloaded menu scene brings; the
// copies are marked for removal first, so that the look-up by name can only find the survivors.
void MainMenu::AdoptNetworkManagers() {
  platform::World& world = GetWorld();
  // On the first visit no manager is held yet, so nothing is removed and the scene's own managers
  // are adopted below.
  if (networkManager.Get()) {
    for (platform::NetworkManager* manager : world.FindObjectsOfType<platform::NetworkManager>(true)) {
      if (manager != networkManager.Get().Get() && manager != networkManagerSinglePlayer.Get().Get()) {
        world.Destroy(manager->gameObject());
      }
    }
  }
  networkManager = ManagerOf(world, "NetworkManager");
  networkManagerSinglePlayer = ManagerOf(world, "NetworkManagerSinglePlayer");
  for (platform::NetworkManager* manager : {networkManager.Get().Get(), networkManagerSinglePlayer.Get().Get()}) {
    // Only a manager at the root of its scene is marked to survive scene loads; one with a parent
    // is left as it is.
    if (manager && !manager->transform().Parent()) world.DontDestroyOnLoad(manager->gameObject());
  }
  if (platform::NetworkManager* online = networkManager.Get().Get()) {
    // Each return to the menu makes the online manager the active one again, whichever was active
    // before.
    world.GetSystem<platform::NetSystem>().SetActive(*online);
  }
}

void MainMenu::Start() {
  if (Version) {
    Version->text = LanguageManager::GetLocalizedString("Version") + " " + std::string(platform::SystemInfo::Version());
  }
  ShowMenu();
  // Comes after ShowMenu because Notify hides the menu again; in the other order the menu would
  // cover the pending notice.
  if (!NotificationString.Get().empty()) Notify(NotificationString.Get());
}

void MainMenu::ShowMenu() { SetMenuActive(true); }
void MainMenu::HideMenu() { SetMenuActive(false); }

void MainMenu::SetMenuActive(bool active) {
  for (const auto* part : {&Title, &Buttons, &BgDarkening, &webButtons}) platform::SetActive(*part, active);
}

void MainMenu::Notify(std::string_view message) {
  HideMenu();
  if (NotificationMessage) NotificationMessage->text = LanguageManager::GetLocalizedString(message);
  platform::SetActive(NotificationView, true);
}

// The panel's close button: the notice is no longer pending, and the panel goes away with it.
void MainMenu::ClearNotificationString() {
  NotificationString = std::string();
  platform::SetActive(NotificationView, false);
}

void MainMenu::Quit() { platform::Application::Quit(); }

void MainMenu::StartLoadingScreen() { LoadingScreen::StartLoading(); }

void MainMenu::OpenSettings() {
  SettingsManager* settings = SettingsManager::instance.Get().Get();
  if (!settings) {
    platform::Log::Warning("The menu has no settings screen to open");
    // Returns before HideMenu, so the player keeps a usable menu when there is nothing to open.
    return;
  }
  settings->OpenSettings();
  HideMenu();
}

void MainMenu::OpenServerBrowser() {
  if (PlayerName.Get().empty()) {
    Notify(LanguageManager::GetLocalizedString("Please enter your name in the settings tab first"));
    return;
  }
  if (ServerBrowser* browser = ServerBrowser::instance.Get().Get()) browser->ToggleView();
  HideMenu();
}

void MainMenu::OpenWorkshop() {
  HideMenu();
  if (WorkshopUi* workshop = WorkshopUi::instance.Get().Get()) workshop->ToggleUi();
}

void MainMenu::OpenMapSelectionScreen(GamemodeManager::Gamemode mode, bool showCustomMaps, bool showOnlyCustomMaps) {
  // Set before the screen opens, so the mode is already in place when the screen builds its view.
  GamemodeManager::CurrentGamemode = mode;
  if (MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get()) {
    screen->OpenMapSelecteionScreen(showCustomMaps, showOnlyCustomMaps);
  }
  HideMenu();
}

// Indices are zero-based, so 5 is the sixth map. They depend on the order of the screen's `Maps`,
// and Demolition and Siege share entry 0.
std::size_t MainMenu::PreselectedMapEntry(GamemodeManager::Gamemode mode) {
  switch (mode) {
    case GamemodeManager::Gamemode::Building:
      return 5;
    case GamemodeManager::Gamemode::Deathmatch:
      return 9;
    default:
      return 0;
  }
}

void MainMenu::OpenModeWithEntry(GamemodeManager::Gamemode mode) {
  // Building is the one mode opened here without custom maps.
  OpenMapSelectionScreen(mode, mode != GamemodeManager::Gamemode::Building, false);
  MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get();
  if (!screen) return;
  const std::size_t entry = PreselectedMapEntry(mode);
  // With a list of six maps, Deathmatch's entry 9 is out of range: an error is logged, nothing is
  // selected, and the screen stays open.
  if (entry < screen->Maps.size()) {
    screen->OnMapSelected(screen->Maps[entry]);
  } else {
    platform::Log::Error("The map list has no entry " + std::to_string(entry));
  }
}

void MainMenu::OpenDemolitionMode() { OpenModeWithEntry(GamemodeManager::Gamemode::Demolition); }
void MainMenu::OpenSiegeMode() { OpenModeWithEntry(GamemodeManager::Gamemode::Siege); }
void MainMenu::OpenDeathmatchMode() { OpenModeWithEntry(GamemodeManager::Gamemode::Deathmatch); }
void MainMenu::OpenBuildingMode() { OpenModeWithEntry(GamemodeManager::Gamemode::Building); }

// Lists custom maps only and selects none in advance, unlike the mode buttons above. The flag is
// cleared as in Awake, so an earlier map's state does not carry over.
void MainMenu::OpenBuildingModeEdit() {
  MapCreator::MapFirstCreated = false;
  OpenMapSelectionScreen(GamemodeManager::Gamemode::Building, true, true);
}
