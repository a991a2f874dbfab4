/*
 * Drives the menu from command-line options to host or join a match, and ends the process with a
 * status if asked to. Start launches the Run coroutine, which waits for the menu, selects a map
 * when hosting, and takes one of the four start paths; success sets started_. From then on Update
 * starts the match once enough players are present and watches for it to be reached. Failures and
 * finished runs both go through Exit, which closes the network before the process.
 */
#include "frontend/direct_start.h"

#include <charconv>
#include <memory>

#include "core/networking.h"
#include "frontend/main_menu.h"
#include "frontend/map_selection_screen.h"
#include "frontend/relay_manager.h"
#include "frontend/server_lobby_ui.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "platform/app/application.h"
#include "platform/base/log.h"
#include "platform/net/enet_transport.h"
#include "platform/net/net_system.h"
#include "platform/net/network_manager.h"
#include "platform/net/relay_transport.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/online/online_services.h"

namespace {

platform::NetworkManager* OnlineManager() { return MainMenu::networkManager.Get().Get(); }

int PlayerCount() {
  Networking* session = Networking::instance.Get().Get();
  return session ? session->PlayersN.Count() : 0;
}

// The entry of `maps` that `wanted` names by index or by name.
std::optional<std::size_t> FindMap(const std::vector<Map>& maps, const std::string& wanted) {
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), index);
  // The whole text must be a number to count as an index: "2" does, while "2 Towers" stops early
  // and is compared as a name. A number past the end gives no map and is not tried as a name.
  if (error == std::errc() && end == wanted.data() + wanted.size()) {
    if (index < maps.size()) return index;
    return std::nullopt;
  }
  for (std::size_t i = 0; i < maps.size(); ++i) {
    if (maps[i].MapName == wanted) return i;
  }
  return std::nullopt;
}

std::string MapList(const std::vector<Map>& maps) {
  std::string list;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    list += (i ? ", " : "") + std::to_string(i) + " " + maps[i].MapName;
  }
  return list;
}

}  // namespace

void DirectStart::Start() {
  // Without quitAfter this is simply the current time, which Update ignores because it tests the
  // option first.
  deadline_ = GetWorld().GetClock().realtime + options.quitAfter.value_or(0);
  StartCoroutine(Run());
}

platform::Routine DirectStart::Run() {
  co_await platform::Until([] { return static_cast<bool>(MainMenu::instance.Get()); });
  // The menu's own objects start in the frame after they were made.
  co_await platform::NextFrame();
  // The map comes before any hosting, because HostLobby publishes its name with the lobby.
  if (options.Hosts() && !SelectMap()) co_return;
  switch (options.kind) {
    case Kind::HostDirect:
      started_ = HostDirect();
      break;
    case Kind::JoinDirect:
      started_ = JoinDirect();
      break;
    case Kind::HostLobby:
      co_await HostLobby();
      break;
    case Kind::JoinLobbyByCode:
    case Kind::JoinLobbyById:
      co_await JoinLobby();
      break;
  }
}

// The mode's preselected map unless the command line named one; the map must be played in the mode.
bool DirectStart::SelectMap() {
  MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get();
  if (!screen || screen->Maps.empty()) {
    Fail("the menu has no map list");
    return false;
  }
  const GamemodeManager::Gamemode mode = GamemodeManager::CurrentGamemode.Get();
  const std::optional<std::size_t> entry =
      options.map ? FindMap(screen->Maps, *options.map) : std::optional<std::size_t>(MainMenu::PreselectedMapEntry(mode));
  // Catches both a name FindMap did not find and a preselected entry beyond the end of the list.
  if (!entry || *entry >= screen->Maps.size()) {
    Exit(kBadOption, "Stopped: no map is named \"" + options.map.value_or("") + "\"; the maps are: " + MapList(screen->Maps));
    return false;
  }
  const Map& chosen = screen->Maps[*entry];
  if (!chosen.ListedIn(mode)) {
    Exit(kBadOption, "Stopped: the map " + chosen.MapName + " is not played in " +
                         std::string(GamemodeManager::GamemodeName(mode)));
    return false;
  }
  screen->OnMapSelected(chosen);
  return true;
}

// Must succeed before a transport is set or a host started: it clears the flags of an earlier game
// and makes the online manager the active one. A true result also means OnlineManager() is not
// null at that moment, which callers rely on when they dereference it.
bool DirectStart::PrepareOnline() {
  platform::NetworkManager* manager = OnlineManager();
  if (!manager) {
    Fail("the menu has no online network manager");
    return false;
  }
  ServerLobbyUi::GameStarted = false;
  Networking::RunningSingleplayer = false;
  GetWorld().GetSystem<platform::NetSystem>().SetActive(*manager);
  return true;
}

bool DirectStart::HostDirect() {
  if (!PrepareOnline()) return false;
  platform::NetworkManager& manager = *OnlineManager();
  auto owned = std::make_unique<platform::EnetTransport>("127.0.0.1", options.port);
  // Ownership moves to the manager on the next line, so this reference is what still reaches the
  // transport when the port is logged.
  const platform::EnetTransport& enet = *owned;
  manager.SetTransport(std::move(owned));
  if (!platform::Content::Instantiate(GetWorld(), "Network/Networking")) {
    Fail("the session object could not be created");
    return false;
  }
  // Set before StartHost, so the nickname is in place when the host starts.
  manager.ConnectionData = RelayManager::NicknamePayload();
  if (!manager.StartHost()) {
    Fail("cannot host on port " + std::to_string(options.port));
    return false;
  }
  WatchSceneLoads(manager);
  platform::Log::Info("Hosting on 127.0.0.1:" + std::to_string(enet.Port()));
  return true;
}

bool DirectStart::JoinDirect() {
  RelayManager* relay = RelayManager::instance.Get().Get();
  if (!relay) {
    Fail("the menu has no relay manager");
    return false;
  }
  if (!PrepareOnline()) return false;
  platform::NetworkManager& manager = *OnlineManager();
  manager.SetTransport(std::make_unique<platform::EnetTransport>(options.address, options.port));
  relay->EditorMultiplayerStart();
  // The call above returns no result here, so the manager's state tells whether the start worked.
  // Listening is not yet being connected; InMatch tests that separately.
  if (!manager.IsListening()) {
    Fail("cannot join " + options.address + ":" + std::to_string(options.port));
    return false;
  }
  return true;
}

platform::Routine DirectStart::AwaitSignIn(bool& signedIn) {
  platform::Authentication& auth = GetWorld().GetSystem<platform::OnlineServices>().Auth();
  const platform::Clock& clock = GetWorld().GetClock();
  const double until = clock.realtime + kSignInSeconds;
  co_await platform::Until([&] { return auth.IsSignedIn() || clock.realtime >= until; });
  // Read again after the wait, which ends on sign-in or on time-out, so a sign-in in the last
  // frame still counts. The result goes out through a reference to a local of the awaiting
  // routine, which stays alive meanwhile.
  signedIn = auth.IsSignedIn();
}

platform::Routine DirectStart::HostLobby() {
  // Held as a Ref, not a raw pointer, because the relay manager may be destroyed during the waits
  // below; it is tested again after them.
  platform::Ref<RelayManager> relay = RelayManager::instance.Get();
  if (!relay) co_return Fail("the menu has no relay manager");
  if (!PrepareOnline()) co_return;
  bool signedIn = false;
  co_await AwaitSignIn(signedIn);
  if (!signedIn) co_return Fail("not signed in to the lobby service");
  const std::string gamemode(GamemodeManager::GamemodeName(GamemodeManager::CurrentGamemode.Get()));
  const bool created = co_await relay->CreateLobby(options.lobby, MainMenu::PlayerName.Get(),
                                                   MapSelectionScreen::selectedMap.Get().MapName, gamemode,
                                                   options.privateLobby);
  if (!created || !relay) co_return Fail("the lobby could not be created");
  platform::NetworkManager& manager = *OnlineManager();
  manager.ConnectionData = RelayManager::NicknamePayload();
  platform::Log::Info("starting host");
  if (!manager.StartHost()) co_return Fail("the host did not start");
  WatchSceneLoads(manager);
  // Set before the wait below, so Update can already count players while the transport is binding.
  started_ = true;
  // Copied now, so the log line after the wait does not need the relay manager to exist still.
  const std::string code = relay->LobbyIn.lobbyCode;
  // The code is announced once the relay transport is bound. If the manager is gone or uses
  // another transport, the wait ends at once instead of lasting forever.
  co_await platform::Until([] {
    const platform::NetworkManager* online = OnlineManager();
    const auto* transport = online ? dynamic_cast<const platform::RelayTransport*>(online->GetTransport()) : nullptr;
    return !transport || transport->Bound();
  });
  platform::Log::Info("Lobby code: " + code);
}

platform::Routine DirectStart::JoinLobby() {
  platform::Ref<RelayManager> relay = RelayManager::instance.Get();
  if (!relay) co_return Fail("the menu has no relay manager");
  if (!PrepareOnline()) co_return;
  bool signedIn = false;
  co_await AwaitSignIn(signedIn);
  if (!signedIn) co_return Fail("not signed in to the lobby service");
  // options.lobby holds either a code or an id, and the second argument tells which.
  const bool joined = co_await relay->JoinLobby(options.lobby, options.kind == Kind::JoinLobbyByCode);
  if (!joined || !relay) co_return Fail("the lobby could not be joined");
  // The lobby's mode is set before the room is told of the join, so the room's handler runs with
  // the right CurrentGamemode.
  if (!ReadLobbyMode()) co_return;
  started_ = true;
  if (ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get()) room->Onlobbyjoined();
}

// A joining peer plays the lobby's mode.
bool DirectStart::ReadLobbyMode() {
  const platform::DataEntries& data = RelayManager::instance.Get()->LobbyIn.data;
  const auto entry = data.find("gamemode");
  const std::string name = entry == data.end() ? std::string() : entry->second.value;
  const std::optional<GamemodeManager::Gamemode> mode = GamemodeManager::ParseGamemode(name);
  // A lobby without a "gamemode" entry leaves the name empty, which is refused whatever
  // ParseGamemode makes of it.
  if (!mode || name.empty()) {
    Fail("the lobby's mode \"" + name + "\" is unknown");
    return false;
  }
  GamemodeManager::CurrentGamemode = *mode;
  return true;
}

void DirectStart::StartMatch() {
  // Set first, so Update does not start the match a second time on a later frame.
  matchStarted_ = true;
  if (ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get()) {
    // The room's settings are published before the scene load begins.
    if (LobbySettings* settings = room->GetComponent<LobbySettings>()) LobbySettings::settinsGlobal = settings->Settings;
  }
  ServerLobbyUi::GameStarted = true;
  const Map selected = MapSelectionScreen::selectedMap.Get();
  MapSelectionScreen::PlayingOnCustomMap = selected.Custom;
  if (MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get()) {
    // The load runs as a coroutine of the screen and is not awaited, so the lobby step below does
    // not wait for it to finish.
    screen->StartCoroutine(screen->StartLoadingNetworkScene(ServerLobbyUi::NameFromIndex(selected.MapSceneId)));
  }
  if (RelayManager* relay = RelayManager::instance.Get().Get(); relay && RelayManager::InLobby.Get()) {
    relay->StopLobby();
  }
}

void DirectStart::Update() {
  if (exiting_) return;
  // Tested before started_, so a start still waiting for the menu or for sign-in is ended too. A
  // host that reached the match but still has clients leaves here with kInMatch.
  if (options.quitAfter && GetWorld().GetClock().realtime >= deadline_) {
    const std::string players = std::to_string(options.startWhen) + " players";
    if (reached_) return Exit(kInMatch, "Stopped: in the match with " + players);
    return Exit(kNotInMatch, "Stopped: not in the match with " + players + " after " +
                                 std::to_string(static_cast<int>(*options.quitAfter)) + " s");
  }
  if (!started_) return;
  // With startWhen at 2, the match starts on the first frame that counts two players or more;
  // later arrivals do not start it again.
  if (options.Hosts() && !matchStarted_ && PlayerCount() >= options.startWhen) StartMatch();
  if (!options.quitAfter) return;
  // Once true it stays true, so players leaving afterwards do not undo the result.
  if (!reached_ && InMatch()) reached_ = true;
  // A host waits for its clients to leave first, so that none of them loses the match before it
  // has seen itself in it.
  if (reached_ && (!options.Hosts() || ClientsGone())) {
    Exit(kInMatch, "Stopped: in the match with " + std::to_string(options.startWhen) + " players");
  }
}

// A host counts the peers that reported having the match scene (a client may leave as soon as it
// has it); a client looks at its copy of the player list.
bool DirectStart::InMatch() const {
  const platform::NetworkManager* manager = OnlineManager();
  // The scene with build index 0 does not count as the match, however many players are present.
  if (GetWorld().ActiveScene().buildIndex == 0 || !manager || !manager->IsConnectedClient()) return false;
  const int players = options.Hosts() ? static_cast<int>(inScene_.size()) : PlayerCount();
  return players >= options.startWhen;
}

bool DirectStart::ClientsGone() const {
  const platform::NetworkManager* manager = OnlineManager();
  // The host's own id is among the connected ones, so one id left means no other client remains. A
  // missing manager counts as empty.
  return !manager || manager->ConnectedClientsIds().size() <= 1;
}

void DirectStart::WatchSceneLoads(platform::NetworkManager& manager) {
  // Remembered so that OnDestroy unsubscribes from this same manager, even if the menu's reference
  // has changed by then.
  watched_ = &manager;
  sceneLoaded_ = manager.OnClientSceneLoaded.Subscribe([this](platform::ClientId client) { inScene_.insert(client); });
}

void DirectStart::OnDestroy() {
  // The handler captures this object, so it must be removed before the object goes; if the manager
  // went first there is nothing to remove.
  if (platform::NetworkManager* manager = watched_.Get()) manager->OnClientSceneLoaded.Unsubscribe(sceneLoaded_);
}

void DirectStart::Fail(const std::string& why) {
  platform::Log::Error("The command-line start failed: " + why);
  Exit(kStartFailed, "Stopped: " + why);
}

void DirectStart::Exit(int status, const std::string& why) {
  // The first call decides the status and message; later ones are dropped, and Update does nothing
  // more.
  if (exiting_) return;
  exiting_ = true;
  // The routine takes its message by value, because it runs on after this call and the caller's
  // string are gone.
  StartCoroutine(LeaveAndExit(status, why));
}

// The session is closed first, and the process goes once the goodbye has left, so the other peers
// see this one leave at once rather than after a time-out.
platform::Routine DirectStart::LeaveAndExit(int status, std::string why) {
  // With a session, StopNet does the closing; without one, the manager is shut down directly if it
  // is listening.
  if (Networking* session = Networking::instance.Get().Get()) {
    session->StopNet();
  } else if (platform::NetworkManager* manager = OnlineManager(); manager && manager->IsListening()) {
    manager->Shutdown();
  }
  // The manager is looked up on each check, so its destruction during shutdown ends the wait as
  // well.
  co_await platform::Until([] {
    const platform::NetworkManager* manager = OnlineManager();
    return !manager || !manager->ShutdownInProgress();
  });
  platform::Application::Exit(status, why);
}
