/*
 * Lists the maps of the chosen mode, remembers the selected one and starts a single-player match
 * on it. Awake builds the rows of the built-in maps once, and each opening filters them and reads
 * the custom ones from disk again. Whatever selects a map goes through OnMapSelected, and Play
 * later reads the result from selectedMap. Play then creates the session, starts the server and
 * leaves the rest to a routine that raises the loading overlay, settles the current map file and
 * loads the scene. Clients get their overlay through a remote call, which the host ignores.
 */
#include "frontend/map_selection_screen.h"

#include <algorithm>

#include "core/networking.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/map_icon_selection.h"
#include "frontend/server_lobby_ui.h"
#include "modes/lobby_settings.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/network_manager.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/store/files.h"
#include "world/map_creator.h"

namespace {

constexpr std::string_view kMapExtension = ".lwk";

// Removes each ".lwk" it meets, wherever it stands: "fort.lwk.old" becomes "fort.old". The search
// resumes at the place of the cut, so "a.lwk.lwk" loses both and becomes "a".
std::string WithoutExtension(std::string name) {
  for (std::size_t at = name.find(kMapExtension); at != std::string::npos; at = name.find(kMapExtension, at)) {
    name.erase(at, kMapExtension.size());
  }
  return name;
}

// A custom map is played on the scene of a built-in level, so its scene id must be one of theirs.
bool NamesLevel(std::int32_t sceneId, const std::vector<Map>& levels) {
  return std::any_of(levels.begin(), levels.end(), [sceneId](const Map& m) { return m.MapSceneId == sceneId; });
}

// Null when there is no room or the room has no settings; callers then skip the options.
LobbySettings* RoomSettings() {
  ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get();
  return room ? room->gameObject().GetComponent<LobbySettings>() : nullptr;
}

}  // namespace

MapSelectionScreen::MapSelectionScreen() {
  // Binds the call's id to its receiver; SendClientRpc must use the same id to end up in
  // LoadingScreenReceived.
  RegisterClientRpc(kStartLoadingScreenCall, &MapSelectionScreen::LoadingScreenReceived);
}

void MapSelectionScreen::Awake() {
  instance = this;
  // The flag is static and may still hold the value of the last match.
  PlayingOnCustomMap = false;
  if (platform::Transform* parent = MaplistParent.Get()) {
    for (platform::Transform* child : parent->Children()) platform::Destroy(child->gameObject());
  }
  for (auto map = Maps.rbegin(); map != Maps.rend(); ++map) AddRow(*map);
  // Gives Play a map before any row is tapped.
  if (!Maps.empty()) OnMapSelected(Maps.front());
  SetPanelActive(false);
}

void MapSelectionScreen::OpenMapSelecteionScreen(bool showCustomMaps, bool showOnlyCustomMaps) {
  SetPanelActive(true);
  // Custom rows are thrown away at each opening, because the files may have changed since;
  // built-in rows stay and are shown or hidden. CurrentGamemode must therefore be set before the
  // screen opens.
  for (MapIconSelection* row : Rows()) {
    if (row->mapRef.Custom) {
      platform::Destroy(row->gameObject());
      continue;
    }
    row->gameObject().SetActive(!showOnlyCustomMaps && row->mapRef.ListedIn(GamemodeManager::CurrentGamemode));
  }
  if (showCustomMaps) {
    const std::vector<Map> custom = ReadCustomMaps(MapCreator::GetMapsFolder(), GamemodeManager::CurrentGamemode, Maps);
    for (const Map& map : custom) AddRow(map);
    if (showOnlyCustomMaps) {
      if (custom.empty()) {
        // Nothing to edit: no map is selected, so Play starts nothing.
        selectedMap = Map();
        if (SelectedMapNameText) SelectedMapNameText->text.clear();
        if (SelectedMapIcon) SelectedMapIcon->sprite.clear();
      } else {
        // All built-in rows are hidden in this case, so the selection moves to a map that is in
        // the list.
        OnMapSelected(custom.front());
      }
    }
  }
  OpenMapSettings();
}

// Reads each map file in the folder and returns the usable ones. A file that cannot be read or
// parsed, or whose scene is no built-in level, is logged and skipped, so one bad file does not
// empty the list.
std::vector<Map> MapSelectionScreen::ReadCustomMaps(const std::filesystem::path& folder, GamemodeManager::Gamemode mode,
                                                   const std::vector<Map>& levels) {
  std::vector<Map> maps;
  for (const std::string& name : platform::ListFiles(folder)) {
    const std::filesystem::path path = folder / name;
    if (platform::text::ToLower(path.string()).find(kMapExtension) == std::string::npos) continue;
    std::string error;
    std::optional<MapSaveFile> record;
    if (platform::ReadResult<std::string> text = platform::ReadTextFile(path)) {
      record = MapSaveFile::Parse(*text.value, name, error);
    } else {
      error = text.error;
    }
    // Runs after parsing and clears the record, so this case ends in the same log line below as
    // the other failures.
    if (record && !NamesLevel(record->sceneid, levels)) {
      error = "the map's sceneid " + std::to_string(record->sceneid) + " names no level";
      record.reset();
    }
    if (!record) {
      platform::Log::Error(error + " " + path.string());
      continue;
    }
    // Not an error, so nothing is logged: the map is sound but cannot be played in Siege.
    if (mode == GamemodeManager::Gamemode::Siege && !record->SupportsSiege) continue;
    Map map(WithoutExtension(name), record->sceneid, "", true);
    // The scene id was read above, before the record is moved from. Copies of the Map, in the row
    // and in selectedMap, share this one parsed file.
    map.saveFile = std::make_shared<MapSaveFile>(std::move(*record));
    maps.push_back(std::move(map));
  }
  return maps;
}

void MapSelectionScreen::OnMapSelected(const Map& map) {
  // At the screen's creation the box's animator may not have read its controller yet; the box then
  // starts in its first state anyway.
  if (selectedmapAnim && selectedmapAnim->HasController()) selectedmapAnim->SetTrigger("Reset");
  selectedMap = map;
  if (SelectedMapNameText) SelectedMapNameText->text = map.MapName;
  if (SelectedMapIcon) SelectedMapIcon->sprite = map.MapIcon;
  if (LobbySettings* options = LobbySettings::instance.Get().Get()) options->ReloadAllSettings(true);
}

// Searches the built-in maps alone. Any other name gets the common custom icon, and without a
// screen the result is empty.
std::string MapSelectionScreen::GetMapIcon(const std::string& mapName) {
  MapSelectionScreen* screen = instance.Get().Get();
  if (!screen) return {};
  for (const Map& map : screen->Maps) {
    if (map.MapName == mapName) return map.MapIcon;
  }
  return screen->CustomMapIcon;
}

void MapSelectionScreen::CloseMapScreen() { SetPanelActive(false); }

void MapSelectionScreen::ReturnToMenu() {
  SetPanelActive(false);
  if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->ShowMenu();
}

void MapSelectionScreen::OpenMapSettings() {
  if (LobbySettings* options = RoomSettings()) options->ReloadAllSettings(true);
}

void MapSelectionScreen::OnPlayButtonPressed() {
  const Map map = selectedMap.Get();
  // A default Map has scene id 0, so an empty list of custom maps ends here before a session is
  // created.
  if (map.MapSceneId <= 0) return;
  if (LobbySettings* options = RoomSettings()) LobbySettings::settinsGlobal = options->Settings;
  // Set before StartServer, which picks the offline manager by it.
  Networking::RunningSingleplayer = true;
  if (!platform::Content::Instantiate(GetWorld(), "Network/Networking")) {
    platform::Log::Error("The single-player session could not be created");
    return;
  }
  Networking::StartServer();
  PlayingOnCustomMap = map.Custom;
  ServerLobbyUi::GameStarted = true;
  StartCoroutine(StartLoadingNetworkScene(ServerLobbyUi::NameFromIndex(map.MapSceneId)));
}

// The name is taken by value because the routine outlives the call that starts it and uses the
// name again after the wait.
platform::Routine MapSelectionScreen::StartLoadingNetworkScene(std::string sceneName) {
  const Map map = selectedMap.Get();
  if (IsServer()) StartLoadingScreen_ClientRpc(map.Custom);
  // The host raises its overlay itself, as it drops its own copy of the call above.
  LoadingScreen::StartLoading();
  const std::shared_ptr<MapSaveFile>& current = MapCreator::CurrentSaveFile.Get();
  // In Building the current file takes the scene of the chosen level; a newly named map gets its
  // level this way. This has to come before the next step, which can replace the file.
  if (GamemodeManager::CurrentGamemode == GamemodeManager::Gamemode::Building && current) {
    current->sceneid = map.MapSceneId;
  }
  // A newly named map stays current. Otherwise the selected map's file takes over, which is null
  // for a built-in map and so clears an older one.
  if (!MapCreator::MapFirstCreated) MapCreator::CurrentSaveFile = map.saveFile;
  co_await platform::WaitSeconds(1);
  // The session may have ended during the wait, so the host role is checked again before the scene
  // is loaded.
  if (!Networking::isHost()) co_return;
  if (platform::NetworkManager* manager = platform::NetworkManager::Singleton()) manager->LoadScene(sceneName);
}

void MapSelectionScreen::StartLoadingScreen_ClientRpc(bool custom) {
  SendClientRpc(kStartLoadingScreenCall, platform::RpcTargets::All(), custom);
}

// Runs on every receiver, the host included, which leaves at once. LoadingStarted is set last,
// after the overlay and the custom map flag.
void MapSelectionScreen::LoadingScreenReceived(bool custom) {
  if (IsHost()) return;
  LoadingScreen::StartLoading();
  PlayingOnCustomMap = custom;
  LoadingStarted = true;
  platform::Log::Info(std::string("LoadingStarted ") + (LoadingStarted ? "True" : "False"));
}

// Switches the first child and not the screen's own object, so the screen stays active while its
// panel is hidden. The panel must remain the first child.
void MapSelectionScreen::SetPanelActive(bool active) {
  if (platform::Transform* panel = transform().GetChild(0)) panel->gameObject().SetActive(active);
}

void MapSelectionScreen::AddRow(const Map& map) {
  platform::GameObject* row = platform::Content::Instantiate("Ui/Map", MaplistParent.Get());
  if (!row) return;
  if (auto* selection = row->GetComponent<MapIconSelection>()) {
    selection->SetupInstance(map);
  } else {
    platform::Log::Error("The map row \"Ui/Map\" has no MapIconSelection");
  }
}

// A destroyed row can still be among the children, so those are skipped; otherwise a quick
// reopening would handle them as live rows. The result is a separate list, so callers may destroy
// rows while going through it.
std::vector<MapIconSelection*> MapSelectionScreen::Rows() const {
  std::vector<MapIconSelection*> rows;
  if (platform::Transform* parent = MaplistParent.Get()) {
    for (platform::Transform* child : parent->Children()) {
      if (child->gameObject().IsBeingDestroyed()) continue;
      if (auto* row = child->gameObject().GetComponent<MapIconSelection>()) rows.push_back(row);
    }
  }
  return rows;
}
