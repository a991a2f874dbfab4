/*
 * Fills a list of lobby rows from a service query, and turns a chosen row or a typed code into a
 * join whose outcome moves the screens on. A refresh empties the list and starts a coroutine; its
 * answer goes through ListLobbies and AddServerToUi, which adds a row object and its record in
 * Servers, and ReSort then keeps both in one order. A join is a coroutine too, and for a join by
 * id Update counts a time-out beside it. Late answers are sorted out by two guards: a generation
 * number for refreshes and a shared cancel flag for joins.
 */
#include "frontend/server_browser.h"

#include <algorithm>

#include "core/language_manager.h"
#include "core/networking.h"
#include "frontend/main_menu.h"
#include "frontend/map_selection_screen.h"
#include "frontend/relay_manager.h"
#include "frontend/server_lobby_ui.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/net_system.h"
#include "platform/net/network_manager.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/online/analytics.h"
#include "platform/online/online_services.h"
#include "platform/time/clock.h"
#include "platform/ui/canvas.h"

namespace {

// A public entry of the lobby's data, or empty.
std::string Entry(const platform::LobbyRecord& lobby, const std::string& key) {
  // A missing key and a stored empty value look the same to the caller. ListLobbies relies on that
  // when it turns an empty platform into "0".
  const auto entry = lobby.data.find(key);
  return entry == lobby.data.end() ? std::string() : entry->second.value;
}

void SetText(const platform::Ref<platform::Text>& label, std::string words) {
  if (label) label->text = std::move(words);
}

std::string TextOf(const platform::Ref<platform::Text>& label) { return label ? label->text : std::string(); }

// "Label: value", with the label localised.
std::string Line(std::string_view label, const std::string& value) {
  // The value is used as given, so a caller that wants it translated does so first. In Russian,
  // Line("Map", "Meadow") gives "Карта: Meadow".
  return LanguageManager::GetLocalizedString(label) + ": " + value;
}

// Both ways of joining call this before their coroutine starts, so the join runs with the menu's
// manager as the active one. If the menu has none, the active manager stays as it was.
void UseOnlineManager(platform::World& world) {
  if (platform::NetworkManager* online = MainMenu::networkManager.Get().Get()) {
    world.GetSystem<platform::NetSystem>().SetActive(*online);
  }
}

// Without a relay manager the caller gets an operation that has already completed with false. The
// join routines can therefore await either result alike and take their ordinary failure path.
platform::AsyncOp<bool> StartJoin(const std::string& id, bool byCode, std::shared_ptr<const bool> cancel) {
  if (RelayManager* relay = RelayManager::instance.Get().Get()) return relay->JoinLobby(id, byCode, std::move(cancel));
  platform::Log::Error("Cannot join lobby: the menu has no relay manager");
  platform::AsyncOp<bool> failed;
  failed.Complete(false);
  return failed;
}

void OpenLobbyRoom() {
  if (ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get()) room->Onlobbyjoined();
}

}  // namespace

// The list panel starts hidden, so the first ToggleView opens it.
void ServerBrowser::Awake() {
  instance = this;
  SetListPanelActive(false);
  platform::SetActive(ServerInfo, false);
}

void ServerBrowser::Start() {
  // The callbacks capture this, so their subscriptions are kept and undone in OnDestroy. They
  // ignore the value passed to them, as ReSort reads both controls itself.
  if (SearchField) searchChanged_ = SearchField->onValueChanged.Subscribe([this](const std::string&) { ReSort(); });
  if (hideLocked) hideLockedChanged_ = hideLocked->onValueChanged.Subscribe([this](bool) { ReSort(); });
}

void ServerBrowser::OnDestroy() {
  // Tells a join still under way that its result is no longer wanted.
  CancelJoin();
  if (SearchField) SearchField->onValueChanged.Unsubscribe(searchChanged_);
  if (hideLocked) hideLocked->onValueChanged.Unsubscribe(hideLockedChanged_);
}

void ServerBrowser::Update() {
  const float frame = platform::Time::DeltaTime();
  // The frame that takes the counter below zero just subtracts; the next one reports the failure.
  // With 0.02 s left and frames of 0.03 s, the counter reaches -0.01 and OnDisconnected runs a
  // frame later. The join's cancel flag is not raised here, so a success that arrives after the
  // time-out still reaches OnConnected.
  if (ConnectionTimeOut >= 0) {
    ConnectionTimeOut -= frame;
  } else if (StartTimeOut) {
    OnDisconnected();
    StartTimeOut = false;
  }
  if (refreshInterval > 0) refreshInterval -= frame;
}

void ServerBrowser::RefreshButtonPressed() {
  // The interval limits the button alone. ToggleView calls RefreshList directly and neither checks
  // nor restarts it, and a refused press does not restart it either.
  if (refreshInterval > 0) return;
  RefreshList();
  refreshInterval = kRefreshIntervalSeconds;
}

void ServerBrowser::RefreshList() {
  // The rows go before the query is sent, so the list stays empty until the answer arrives. Two
  // quick refreshes run as generations 1 and 2: when the answer for 1 comes in, the member already
  // reads 2 and the routine drops it.
  ClearList();
  StartCoroutine(RefreshRoutine(++refreshGeneration_));
}

void ServerBrowser::ClearList() {
  if (platform::Transform* parent = ServerListParent.Get()) {
    for (platform::Transform* child : parent->Children()) {
      // A destroyed row can stay among the children for a while, so it is hidden first.
      child->gameObject().SetActive(false);
      platform::Destroy(child->gameObject());
    }
  }
  Servers.clear();
}

platform::Routine ServerBrowser::RefreshRoutine(int generation) {
  auto lobbies = co_await GetWorld().GetSystem<platform::OnlineServices>().Lobbies().QueryLobbies();
  // A later refresh has cleared the list and lists its own answer.
  if (generation != refreshGeneration_) co_return;
  ListLobbies(lobbies);
}

void ServerBrowser::ListLobbies(const platform::ServiceResult<std::vector<platform::LobbyRecord>>& lobbies) {
  if (!lobbies) {
    platform::Log::Error("Cannot list lobbies: " + lobbies.Error().message);
    return;
  }
  for (const platform::LobbyRecord& lobby : lobbies.Value()) {
    // The values travel as text. An open lobby with three players and no platform entry reaches
    // AddServerToUi as "3" players, "0" locked and "0" platform, with an empty port.
    const std::string platformNumber = Entry(lobby, "platform");
    AddServerToUi(lobby.id, lobby.name, Entry(lobby, "owner"), lobby.lobbyCode, Entry(lobby, "map"),
                  std::to_string(lobby.players.size()), lobby.isLocked ? "1" : "0", "", Entry(lobby, "gamemode"),
                  Entry(lobby, "version"), platformNumber.empty() ? "0" : platformNumber);
  }
}

void ServerBrowser::AddServerToUi(const std::string& id, const std::string& name, const std::string& owner,
                                  const std::string& code, const std::string& map, const std::string& players,
                                  const std::string& locked, const std::string& port, const std::string& gamemode,
                                  const std::string& version, const std::string& platformNumber) {
  platform::GameObject* row = platform::Content::Instantiate("Ui/Server", ServerListParent.Get());
  if (!row) return;
  ServerUi* server = row->GetComponent<ServerUi>();
  if (!server) {
    platform::Log::Error("The lobby row \"Ui/Server\" has no ServerUi");
    platform::Destroy(*row);
    return;
  }
  const bool isLocked = locked == "1";
  server->Setup(id, name, owner, code, map, players, isLocked, port, gamemode, version, platformNumber);
  // The record holds the player count as a number, while the row received the text. A count of
  // "many" becomes 0 here. Sorting after each added row keeps the list in order whoever calls this
  // method.
  Servers.emplace_back(row, name, owner, map, ServerUi::NumberOrZero(players), isLocked, gamemode);
  ReSort();
}

void ServerBrowser::ReSort() {
  // Names compare byte by byte, so capitals come before small letters: "Zulu" stands above
  // "alpha". Being stable, the sort leaves equal names in the order they were added.
  std::stable_sort(Servers.begin(), Servers.end(),
                   [](const ::ServerInfo& a, const ::ServerInfo& b) { return a.Name < b.Name; });
  const bool hidingLocked = hideLocked && hideLocked->IsOn();
  const std::string search = SearchField ? platform::text::ToLower(SearchField->GetText()) : std::string();
  for (std::size_t i = 0; i < Servers.size(); ++i) {
    platform::GameObject* row = Servers[i].UiInstance.Get();
    if (!row) continue;
    // Going up from 0 settles each row behind those already placed, so the children follow the
    // order of Servers.
    row->transform().SetSiblingIndex(static_cast<int>(i));
    // A hidden row keeps its record and its place, so clearing the filter brings it back without a
    // new query. Both sides of the search are lower-cased: "ALPH" finds "Alpha" and "alpha", and a
    // locked "alpha" still drops out when the toggle is on.
    const bool shown = !(Servers[i].locked && hidingLocked) &&
                       (search.empty() || platform::text::ToLower(Servers[i].Name).find(search) != std::string::npos);
    row->SetActive(shown);
  }
  platform::Canvas::ForceUpdateCanvases();
}

void ServerBrowser::OnServerChosen(ServerUi& server) {
  // Must come first: a join for an earlier choice that finished now would close this window and
  // open its own lobby room.
  CancelJoin();
  Networking::RunningSingleplayer = false;
  connectionEstabilished = false;
  SetText(DisconnectionMessage, "");
  if (Networking* session = Networking::instance.Get().Get()) session->StopNet();
  chosenServer = &server;
  platform::SetActive(ServerInfo, true);
  SetListPanelActive(false);
  SetText(LobbyName, TextOf(server.LobbyName));
  // The game mode is translated as well as its label; the map and owner values below are shown as
  // the row has them.
  SetText(Gamemode, Line("Gamemode", LanguageManager::GetLocalizedString(TextOf(server.Gamemode))));
  SetText(OwnerName, Line("Owner", TextOf(server.OwnerName)));
  SetText(MapName, Line("Map", TextOf(server.Map)));
  SetText(PlayerCount, Line("Players", TextOf(server.Players)));
  platform::SetActive(hasPasswordText, server.locked);
  if (passwordField) passwordField->gameObject().SetActive(server.locked);
  if (MapIcon) MapIcon->sprite = MapSelectionScreen::GetMapIcon(TextOf(server.Map));
}

void ServerBrowser::OnConnectToChosenServer() {
  ServerUi* server = chosenServer.Get();
  // Nothing happens if no row has been chosen or the reference no longer yields one.
  if (!server) return;
  UseOnlineManager(GetWorld());
  platform::SetActive(ServerInfo, false);
  // Set before the coroutine starts, so that a join ending at once can still clear StartTimeOut.
  // In the other order the time-out would run on after the join had ended.
  ConnectionTimeOut = kConnectionTimeOutSeconds;
  StartTimeOut = true;
  EnableConnectionScreen(LanguageManager::GetLocalizedString("Connecting..."), true);
  Networking::RunningSingleplayer = false;
  StartCoroutine(ConnectRoutine(server->id, NewJoin()));
}

// Takes the id by value, because a refresh may destroy the row it came from while the join waits.
platform::Routine ServerBrowser::ConnectRoutine(std::string id, std::shared_ptr<bool> cancel) {
  const bool joined = co_await StartJoin(id, false, cancel);
  // A join given up changes no screen.
  if (*cancel) co_return;
  // As long as the flag is false, joinCancel_ still holds this same flag, since CancelJoin raises
  // a flag before letting go of it. The reset therefore cannot drop the flag of a later join.
  joinCancel_.reset();
  joined ? OnConnected() : OnDisconnected();
}

// Also undoes what a time-out did in the meantime: it takes the game out of single-player again
// and closes the lobby window that OnDisconnected had reopened.
void ServerBrowser::OnConnected() {
  Networking::RunningSingleplayer = false;
  StartTimeOut = false;
  connectionEstabilished = true;
  DisableConnectionScreen();
  platform::SetActive(ServerInfo, false);
  OpenLobbyRoom();
}

void ServerBrowser::OnDisconnected() {
  Networking::RunningSingleplayer = true;
  StartTimeOut = false;
  platform::NetworkManager* active = platform::NetworkManager::Singleton();
  // A host gets the two assignments above but keeps its screens.
  if (active && active->IsHost()) return;
  platform::SetActive(ServerInfo, true);
  DisableConnectionScreen();
  // OnServerChosen clears connectionEstabilished, so the message appears for each attempt that
  // fails before a join has succeeded.
  if (!connectionEstabilished) SetText(DisconnectionMessage, LanguageManager::GetLocalizedString("Failed to connect"));
}

void ServerBrowser::CancelConnection() {
  // The flag goes up first, so the waiting routine returns without touching a screen. The fallback
  // is the one for a failed join, including its message.
  CancelJoin();
  OnDisconnected();
}

std::shared_ptr<bool> ServerBrowser::NewJoin() {
  CancelJoin();
  joinCancel_ = std::make_shared<bool>(false);
  return joinCancel_;
}

void ServerBrowser::CancelJoin() {
  // The routine holds its own share of the flag and reads true when its wait ends, even though the
  // browser has let go. With no join under way this does nothing.
  if (joinCancel_) *joinCancel_ = true;
  joinCancel_.reset();
}

void ServerBrowser::CloseChosenServerWindow(bool openBrowser) {
  platform::SetActive(ServerInfo, false);
  SetListPanelActive(openBrowser);
}

void ServerBrowser::BackToServerList() { CloseChosenServerWindow(true); }

void ServerBrowser::CloseServerBrowser() {
  SetListPanelActive(false);
  if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->ShowMenu();
}

void ServerBrowser::OpenJoinByCodeWindow() {
  SetText(JoinByCodeError, "");
  platform::SetActive(JoinByCodeWindow, true);
  SetListPanelActive(false);
}

void ServerBrowser::JoinByCodeCancel() {
  platform::SetActive(JoinByCodeWindow, false);
  SetListPanelActive(true);
}

void ServerBrowser::JoinByCode() {
  Networking::RunningSingleplayer = false;
  UseOnlineManager(GetWorld());
  EnableConnectionScreen(LanguageManager::GetLocalizedString("Connecting..."), true);
  platform::SetActive(JoinByCodeWindow, false);
  // No time-out is started here, unlike for a join by id, so a slow join by code waits until it is
  // answered or cancelled.
  StartCoroutine(JoinByCodeRoutine(JoinCode ? JoinCode->GetText() : std::string(), NewJoin()));
}

platform::Routine ServerBrowser::JoinByCodeRoutine(std::string code, std::shared_ptr<bool> cancel) {
  const bool joined = co_await StartJoin(code, true, cancel);
  if (*cancel) co_return;
  joinCancel_.reset();
  // The window comes back before the result is looked at, because a failure shows its error there.
  // A success closes it again below, once the lobby room is open.
  platform::SetActive(JoinByCodeWindow, true);
  DisableConnectionScreen();
  if (!joined) {
    SetText(JoinByCodeError, LanguageManager::GetLocalizedString("Failed to join"));
    co_return;
  }
  OpenLobbyRoom();
  platform::SetActive(JoinByCodeWindow, false);
  platform::Analytics::CustomEvent("Joined lobby by code");
}

void ServerBrowser::SetListPanelActive(bool active) {
  if (platform::Transform* panel = transform().GetChild(0)) panel->gameObject().SetActive(active);
}

void ServerBrowser::ToggleView() {
  if (platform::Transform* panel = transform().GetChild(0)) {
    panel->gameObject().SetActive(!panel->gameObject().ActiveSelf());
  }
  RefreshList();
}

void ServerBrowser::EnableConnectionScreen(std::string_view text, bool cancelButton) {
  platform::Text* screen = ConnectigScreen.Get();
  if (!screen) return;
  screen->text = std::string(text);
  if (platform::Transform* cancel = screen->transform().GetChild(0)) cancel->gameObject().SetActive(cancelButton);
  screen->gameObject().SetActive(true);
}

void ServerBrowser::DisableConnectionScreen() {
  if (platform::Text* screen = ConnectigScreen.Get()) screen->gameObject().SetActive(false);
}
