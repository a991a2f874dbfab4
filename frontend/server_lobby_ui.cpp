/*
 * Runs the lobby room on each peer. A host goes from the form through StartLobbyRoutine, which
 * creates the lobby and then starts the session; a client that has joined enters through
 * Onlobbyjoined and fills the room from the lobby's entries. Both paths start UpdateLobby, which
 * polls the service and rebuilds the rows from lobbyData and lobbyPlayers. The poll goes on only
 * while RelayManager::InLobby is set and GameStarted is not, so code that leaves the lobby or
 * starts a match stops it through those flags. OnLobbyQuit is the shared way out after a closed
 * lobby or a kick.
 */
#include "frontend/server_lobby_ui.h"

#include <algorithm>
#include <vector>

#include "core/chat.h"
#include "core/language_manager.h"
#include "core/networking.h"
#include "frontend/lobby_player.h"
#include "frontend/main_menu.h"
#include "frontend/map_selection_screen.h"
#include "frontend/relay_manager.h"
#include "frontend/server_browser.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/net_system.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/online/analytics.h"
#include "platform/online/online_services.h"

namespace {

// Both bounds are inclusive: names of 4 and of 30 units pass, 3 and 31 are refused.
constexpr std::size_t kShortestLobbyName = 4;
constexpr std::size_t kLongestLobbyName = 30;

std::string Localized(std::string_view text) { return LanguageManager::GetLocalizedString(text); }

void SetText(const platform::Ref<platform::Text>& label, std::string text) {
  if (platform::Text* shown = label.Get()) shown->text = std::move(text);
}

// An absent key reads as an empty string, so callers cannot tell it from an entry that is present
// but empty.
std::string Entry(const platform::LobbyRecord& lobby, const std::string& key) {
  const auto found = lobby.data.find(key);
  return found == lobby.data.end() ? std::string() : found->second.value;
}

std::string Nickname(const platform::LobbyPlayerRecord& player) {
  const auto found = player.data.find("Nickname");
  return found == player.data.end() ? std::string() : found->second.value;
}

// The position in kGamemodeNames is cast straight to the enum, so that array has to keep the
// enum's order. The match is exact and made on the unlocalised name.
std::optional<GamemodeManager::Gamemode> ModeNamed(std::string_view name) {
  for (std::size_t i = 0; i < GamemodeManager::kGamemodeNames.size(); ++i) {
    if (GamemodeManager::kGamemodeNames[i] == name) return static_cast<GamemodeManager::Gamemode>(i);
  }
  return std::nullopt;
}

std::string Title(bool privateLobby, std::string_view name) {
  return Localized(privateLobby ? "Private Lobby" : "Public Lobby") + ": " + std::string(name);
}

}  // namespace

std::string ServerLobbyUi::NameFromIndex(int buildIndex) {
  const std::vector<std::string> scenes = platform::Content::BuildList();
  // The negative check comes before the cast to size_t, which would turn -1 into a huge index.
  // With three scenes, 0 to 2 pass and 3 gives an empty name.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) return {};
  const std::string path = "scenes/" + scenes[static_cast<std::size_t>(buildIndex)] + ".json";
  // For "scenes/Outpost.json" the last slash is at 6, so start is 7; the dot is at 14, and the 7
  // characters between are "Outpost".
  const std::size_t start = path.rfind('/') + 1;
  const std::size_t dot = path.rfind('.');
  return path.substr(start, dot - start);
}

// Counted in UTF-16 units, as players' devices count letters, so a Cyrillic name is as long as a
// Latin one; 30 units are at most 90 bytes of UTF-8, inside the service's 128.
const char* ServerLobbyUi::LobbyNameProblem(std::string_view name) {
  const std::size_t length = platform::text::Utf16Length(name);
  if (length < kShortestLobbyName) return "The name is too short!";
  if (length > kLongestLobbyName) return "The name is too long!";
  return nullptr;
}

// Publishes this room as the peer's instance and starts with both views hidden and the list
// emptied of rows it was loaded with.
void ServerLobbyUi::Awake() {
  instance = this;
  platform::SetActive(LobbyView, false);
  platform::SetActive(LobbyCreationMenu, false);
  RemoveRows();
}

// Called both when the form opens and when it is submitted, so that the menu's online manager is
// the active one before Networking::StartServer runs.
void ServerLobbyUi::MakeOnlineManagerActive() {
  if (platform::NetworkManager* online = MainMenu::networkManager.Get().Get()) {
    GetWorld().GetSystem<platform::NetSystem>().SetActive(*online);
  }
}

void ServerLobbyUi::StartCreatingLobby() {
  Networking::RunningSingleplayer = false;
  MakeOnlineManagerActive();
  MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get();
  // Without a player name the form stays closed: the player gets the notice and the map screen is
  // shut.
  if (MainMenu::PlayerName.Get().empty()) {
    if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->Notify("Please enter your name in the settings tab first");
    if (screen) screen->CloseMapScreen();
    return;
  }
  const Map map = MapSelectionScreen::selectedMap.Get();
  if (platform::Image* icon = mapicon.Get()) icon->sprite = map.MapIcon;
  SetText(selectedMap, Localized("Map") + ": " + map.MapName);
  SetText(selectedGamemode, Localized("Gamemode") + ": " +
                                Localized(GamemodeManager::GamemodeName(GamemodeManager::CurrentGamemode)));
  if (screen) screen->CloseMapScreen();
  platform::SetActive(LobbyCreationMenu, true);
  // Clears the line a refused or failed attempt may have left behind.
  SetText(ErrorMsg, {});
}

void ServerLobbyUi::StartLobby() { CreateLobbyFromForm(); }

// The returned operation is the one the routine completes, and each of the routine's exits
// completes it, with false for a refused form or a failed creation. StartLobby simply drops it.
platform::AsyncOp<bool> ServerLobbyUi::CreateLobbyFromForm() {
  platform::AsyncOp<bool> done;
  StartCoroutine(StartLobbyRoutine(done));
  return done;
}

// done is taken by value because the routine outlives the call that started it; a reference to the
// local in CreateLobbyFromForm would dangle after the first wait.
platform::Routine ServerLobbyUi::StartLobbyRoutine(platform::AsyncOp<bool> done) {
  // Counted before the checks below, so a press refused for its name counts as well.
  platform::Analytics::CustomEvent("Created lobby");
  platform::SetActive(LoadingImage, true);
  // A flag still set from an earlier match would end UpdateLobby before its first request.
  GameStarted = false;
  Networking::RunningSingleplayer = false;
  MakeOnlineManagerActive();
  const std::string nickname = MainMenu::PlayerName.Get();
  if (nickname.empty()) {
    SetText(ErrorMsg, Localized("Please enter your name in the settings tab"));
    co_return done.Complete(false);
  }
  const std::string name = lobbyNameField ? lobbyNameField->GetText() : std::string();
  if (const char* problem = LobbyNameProblem(name)) {
    SetText(ErrorMsg, Localized(problem));
    co_return done.Complete(false);
  }
  platform::SetActive(LobbyCreationMenu, false);
  if (ServerBrowser* browser = ServerBrowser::instance.Get().Get()) {
    browser->EnableConnectionScreen(Localized("Creating lobby..."), false);
  }
  LobbyName = name;
  // A form without the toggle makes a public lobby.
  const bool privateLobby = PrivateLobby && PrivateLobby->IsOn();
  bool created = false;
  if (RelayManager* relay = RelayManager::instance.Get().Get()) {
    // The mode goes to the service under its unlocalised name, because ShowJoinedLobby on the
    // clients looks it up in kGamemodeNames; a translated name would close their rooms.
    created = co_await relay->CreateLobby(name, nickname, MapSelectionScreen::selectedMap.Get().MapName,
                                          std::string(GamemodeManager::GamemodeName(GamemodeManager::CurrentGamemode)),
                                          privateLobby);
  } else {
    platform::Log::Error("Failed to create lobby: the menu has no online services client");
  }
  // Looked up again after the wait rather than keeping the earlier pointer across the suspension.
  if (ServerBrowser* browser = ServerBrowser::instance.Get().Get()) browser->DisableConnectionScreen();
  // Also taken when there was no relay manager, since created then stays false. The form comes
  // back so the player can try again.
  if (!created) {
    platform::SetActive(LobbyCreationMenu, true);
    SetText(ErrorMsg, Localized("Failed to create lobby"));
    co_return done.Complete(false);
  }
  platform::SetActive(StartServerButton, true);
  SetText(LobbyNameText, Title(privateLobby, LobbyName));
  platform::SetActive(LobbyView, true);
  platform::SetActive(LobbyCreationMenu, false);
  // The poll may start before the session runs. AddPlayer skips players the session does not know
  // yet, and a later round adds them.
  StartCoroutine(UpdateLobby());
  if (platform::NetworkManager* online = MainMenu::networkManager.Get().Get()) {
    // Set before StartServer, so the host's own start already carries its nickname payload.
    online->ConnectionData = RelayManager::NicknamePayload();
  }
  platform::Log::Info("starting host");
  Networking::StartServer();
  // An existing lobby is not enough for true: the network manager must also be running as host.
  done.Complete(platform::NetworkManager::Singleton() && platform::NetworkManager::Singleton()->IsHost());
}

// The text is shown as given, without the localisation that StartLobbyRoutine applies to its own
// messages.
void ServerLobbyUi::LobbyCreationError(std::string_view text) { SetText(ErrorMsg, std::string(text)); }

void ServerLobbyUi::OpenLobbySettings() {
  if (LobbySettings* options = GetComponent<LobbySettings>()) options->OpenSettings();
  platform::SetActive(MapInfo, false);
}

// The lobby must already be joined: the poll needs InLobby and LobbyId, and ShowJoinedLobby reads
// LobbyIn.
void ServerLobbyUi::Onlobbyjoined() {
  platform::Analytics::CustomEvent("Joined lobby");
  platform::SetActive(LoadingImage, true);
  GameStarted = false;
  StartCoroutine(UpdateLobby());
  // The host keeps what its form set. On a client, false means the room has already been quit, so
  // the view must not be opened over the menu; the poll started above ends on the cleared InLobby.
  if (!Networking::isHost() && !ShowJoinedLobby()) return;
  platform::SetActive(StartServerButton, false);
  if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->HideMenu();
  platform::SetActive(LobbyView, true);
  platform::SetActive(LobbyCreationMenu, false);
}

// The lobby's entries are anyone's writing: a mode that is none of the game's closes the room rather
// than choosing a mode by a bad index. A peer started without a lobby keeps what it shows.
bool ServerLobbyUi::ShowJoinedLobby() {
  RelayManager* relay = RelayManager::instance.Get().Get();
  if (!relay || !RelayManager::InLobby.Get()) return true;
  const platform::LobbyRecord& lobby = relay->LobbyIn;
  const std::string mode = Entry(lobby, "gamemode");
  const std::optional<GamemodeManager::Gamemode> known = ModeNamed(mode);
  if (!known) {
    platform::Log::Error("The lobby's game mode \"" + mode + "\" is none of the game's");
    CloseRoomWithNotice("Lobby closed");
    return false;
  }
  const std::string map = Entry(lobby, "map");
  if (platform::Image* icon = mapicon.Get()) icon->sprite = MapSelectionScreen::GetMapIcon(map);
  SetText(selectedMap, Localized("Map") + ": " + map);
  SetText(selectedGamemode, Localized("Gamemode") + ": " + Localized(mode));
  // Written only once the name is known, so a refused lobby leaves the player's own mode as it
  // was.
  GamemodeManager::CurrentGamemode = *known;
  SetText(LobbyNameText, Title(lobby.isPrivate, lobby.name));
  return true;
}

// The first request goes out at once and later ones a second after the previous answer was
// handled. A single failed answer ends the poll; it is not tried again.
platform::Routine ServerLobbyUi::UpdateLobby() {
  platform::OnlineServices& online = GetWorld().GetSystem<platform::OnlineServices>();
  while (RelayManager::InLobby.Get() && !GameStarted.Get()) {
    auto answer = co_await online.Lobbies().GetLobby(RelayManager::LobbyId.Get());
    // The room may have been quit or the match started while the answer was on its way.
    if (!RelayManager::InLobby.Get() || GameStarted.Get()) co_return;
    MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get();
    const bool loadingStarted = screen && screen->LoadingStarted;
    if (!answer) {
      // For the owner this is true here, as a started match has already returned above. For a
      // client a failed answer while loading is expected, because StartServer stops the lobby, so
      // the poll then ends without a notice.
      const bool closed = RelayManager::IsLobbyOwner.Get() ? !GameStarted.Get() : !loadingStarted;
      if (!closed) co_return;
      platform::Log::Info(std::string("Loading started: ") + (loadingStarted ? "True" : "False"));
      platform::Log::Error("Updating lobby failed " + answer.Error().message);
      CloseRoomWithNotice("Lobby closed");
      co_return;
    }
    // Has to be stored before PlayersUpdated, since AddPlayer reads hostId from it to mark the
    // owner.
    lobbyData = answer.Value();
    lobbyPlayers = lobbyData->players;
    const std::string self = online.Auth().PlayerId();
    // A successful answer that no longer lists this peer's id is how a client learns of a kick.
    const bool present = std::any_of(lobbyPlayers.begin(), lobbyPlayers.end(),
                                     [&](const platform::LobbyPlayerRecord& p) { return p.id == self; });
    if (!present && !loadingStarted) {
      MainMenu::NotificationString = Localized("YOU WERE KICKED BY THE ROOM OWNER");
      OnLobbyQuit();
      if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->Notify(MainMenu::NotificationString.Get());
      co_return;
    }
    PlayersUpdated();
    co_await platform::WaitSeconds(1);
  }
}

// The notice is pending before the room is quit: quitting reloads the menu, which shows it.
void ServerLobbyUi::CloseRoomWithNotice(std::string_view notice) {
  MainMenu::NotificationString = Localized(notice);
  if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->Notify(MainMenu::NotificationString.Get());
  OnLobbyQuit();
}

// Builds the rows anew on each poll, so joins, departures and late session connections need no
// comparison with the old list.
void ServerLobbyUi::PlayersUpdated() {
  RemoveRows();
  for (const platform::LobbyPlayerRecord& player : lobbyPlayers) {
    if (player.data.count("Nickname")) {
      AddPlayer(player);
    } else {
      platform::Log::Error("Player has no nickname");
    }
  }
}

void ServerLobbyUi::AddPlayer(const platform::LobbyPlayerRecord& player) {
  if (!lobbyData) {
    platform::Log::Error("Lobby data is null");
    return;
  }
  Networking* session = Networking::instance.Get().Get();
  // Lobby and session are matched by nickname. A player still connecting gets no row now and is
  // tried again at the next poll.
  if (!session || !session->GetPlayer(Nickname(player))) return;
  // The loading image goes away with the first player found in the session, not with the first
  // answer.
  platform::SetActive(LoadingImage, false);
  platform::GameObject* row = platform::Content::Instantiate("Ui/LobbyPlayer", LobbyPlayerList.Get());
  LobbyPlayer* shown = row ? row->GetComponent<LobbyPlayer>() : nullptr;
  if (!shown) {
    platform::Log::Error("The player row \"Ui/LobbyPlayer\" has no LobbyPlayer");
    return;
  }
  const bool isOwner = lobbyData->hostId == player.id;
  // Kicking is offered only to the lobby's owner and not on the owner's row: the host sees KICK
  // beside Alice, while Alice sees none.
  shown->Setup(player, isOwner, RelayManager::IsLobbyOwner.Get() && !isOwner);
}

void ServerLobbyUi::KickPlayer(const platform::LobbyPlayerRecord& player) { StartCoroutine(KickRoutine(player)); }

// The record is taken by value because the row it may come from can be rebuilt by a poll while the
// service answers.
platform::Routine ServerLobbyUi::KickRoutine(platform::LobbyPlayerRecord player) {
  platform::OnlineServices& online = GetWorld().GetSystem<platform::OnlineServices>();
  // The lobby comes first: if the service refuses, the player stays in both the lobby and the
  // session.
  auto removed = co_await online.Lobbies().RemovePlayer(RelayManager::LobbyId.Get(), player.id);
  if (!removed) {
    platform::Log::Error(removed.Error().message);
    co_return;
  }
  platform::Log::Info("Kicking player");
  KickFromSession(Nickname(player));
}

// The kicked client's own poll takes it out; one that ignores or misses it would stay in the match,
// so the host also drops it from the session, when the nickname tells exactly which player it is.
void ServerLobbyUi::KickFromSession(const std::string& nickname) {
  Networking* session = Networking::instance.Get().Get();
  if (!session) return;
  std::vector<std::uint64_t> named;
  for (const PlayerData& record : session->GetPlayers()) {
    if (record.GetName() == nickname) named.push_back(record.Id);
  }
  // No match means the player has already left the session, so nothing is done. With two players
  // called Carol, neither is dropped and the warning is logged.
  if (named.size() == 1) {
    Networking::KickPlayer(named.front());
  } else if (named.size() > 1) {
    platform::Log::Warning("Kicked \"" + nickname + "\" from the lobby only: " + std::to_string(named.size()) +
                           " players in the session carry that name");
  }
}

void ServerLobbyUi::StartServer() {
  if (!Networking::isHost()) return;
  platform::Analytics::CustomEvent("Started multiplayer game");
  Networking* session = Networking::instance.Get().Get();
  // A missing session counts as being alone. The event above has been sent by then, so refused
  // starts count too.
  if ((!session || session->PlayersN.Count() <= 1) && !AllowLoneStart.Get()) {
    if (Chat* chat = Chat::instance.Get().Get()) {
      chat->WriteToBox(Localized("Can't start server with only one player"));
    } else {
      platform::Log::Info(Localized("Can't start server with only one player"));
    }
    return;
  }
  if (LobbySettings* options = GetComponent<LobbySettings>()) LobbySettings::settinsGlobal = options->Settings;
  // Must be set before StopLobby below: the host's own poll then ends quietly instead of reporting
  // the vanished lobby as closed.
  GameStarted = true;
  const Map map = MapSelectionScreen::selectedMap.Get();
  MapSelectionScreen::PlayingOnCustomMap = map.Custom;
  if (MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get()) {
    StartCoroutine(screen->StartLoadingNetworkScene(NameFromIndex(map.MapSceneId)));
  }
  // A session hosted without a lobby has nothing to stop.
  if (RelayManager* relay = RelayManager::instance.Get().Get(); relay && RelayManager::InLobby.Get()) relay->StopLobby();
}

void ServerLobbyUi::OnLobbyQuit() {
  lobbyData.reset();
  // Cleared first and in whichever scene is active, which ends the poll on its next check.
  RelayManager::InLobby = false;
  platform::World& world = GetWorld();
  // Outside scene 0 there is no menu to restore, so only the lobby state is dropped.
  if (world.ActiveScene().buildIndex != 0) return;
  if (RelayManager* relay = RelayManager::instance.Get().Get()) relay->LeaveLobby();
  platform::SetActive(LobbyView, false);
  platform::SetActive(LobbyCreationMenu, false);
  // Asked before StopNet below, while this peer still counts as host; it decides between the map
  // screen and the main menu.
  if (Networking::isHost()) {
    if (MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get()) screen->OpenMapSelecteionScreen(false, false);
  } else if (MainMenu* menu = MainMenu::instance.Get().Get()) {
    menu->ShowMenu();
  }
  if (Networking* session = Networking::instance.Get().Get()) {
    // The menu scene is reloaded only if there was a session to stop.
    session->StopNet();
    world.LoadScene(0);
  }
  RemoveRows();
}

// Destroyed rows can remain among the children for a while, marked as being destroyed, so code
// that walks the list right afterwards has to skip them.
void ServerLobbyUi::RemoveRows() {
  if (platform::Transform* list = LobbyPlayerList.Get()) {
    for (platform::Transform* child : list->Children()) platform::Destroy(child->gameObject());
  }
}
