/*
 * Runs a peer's session from the first connection to teardown. OnEnable attaches the approval,
 * connect and disconnect handlers to the online manager; an online StartServer has to come after
 * that, because the host's own record also comes from approval. On the host, approval adds a
 * record to PlayersN, and leaving or a kick removes it, matched by Id. On a client, a disconnect
 * ends the session through OnKicked and StopNet. Peer-local statics such as instance answer for
 * the world in scope.
 */
#include "core/networking.h"

#include "combat/vehicle.h"
#include "core/chat.h"
#include "core/language_manager.h"
#include "core/network_player.h"
#include "frontend/main_menu.h"
#include "frontend/server_browser.h"
#include "frontend/server_lobby_ui.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "modes/siege_manager.h"
#include "modes/spawn_menu.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/input/input.h"
#include "platform/net/network_object.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace {

// The online manager set by the menu wins over the singleton, so the hooks land on the manager
// that StartServer picks for an online game.
platform::NetworkManager* SessionManager() {
  if (platform::NetworkManager* online = MainMenu::networkManager.Get().Get()) return online;
  return platform::NetworkManager::Singleton();
}

}  // namespace

Networking::Networking() {
  RegisterServerRpc(kSpawnClientItemCall, &Networking::SpawnClientItemReceived);
  RegisterClientRpc(kAddNewPlayerToClientsCall, &Networking::AddNewPlayerToClientsReceived);
}

std::vector<std::uint64_t> Networking::ConnectedClientsExcept(const platform::NetworkManager& manager,
                                                             std::uint64_t id) {
  std::vector<std::uint64_t> ids = manager.ConnectedClientsIds();
  std::erase(ids, id);
  return ids;
}

bool Networking::isHost() {
  platform::NetworkManager* manager = platform::NetworkManager::Singleton();
  return manager && manager->IsHost();
}

// The session must be hooked before an online start: StartHost approves the host too, and a late
// hook would leave it without a record under id 0.
void Networking::StartServer() {
  platform::NetworkManager* manager =
      (RunningSingleplayer.Get() ? MainMenu::networkManagerSinglePlayer : MainMenu::networkManager).Get().Get();
  if (!manager) manager = platform::NetworkManager::Singleton();
  if (!manager) {
    platform::Log::Error("No network manager to start the game with");
    return;
  }
  manager->StartHost();
}

void Networking::Awake() {
  instance = this;
  GetWorld().DontDestroyOnLoad(gameObject());
}

void Networking::OnEnable() {
  // An offline game installs no handlers, so its host gets no record in PlayersN and GetPlayer
  // answers with a default one.
  if (!RunningSingleplayer.Get()) Hook();
}

void Networking::OnDisable() { Unhook(); }

// Remembers the manager it attached to. A second call is then a no-op, and Unhook detaches from
// that same manager even if SessionManager answers differently by then.
void Networking::Hook() {
  platform::NetworkManager* manager = SessionManager();
  if (!manager || hooked_) return;
  hooked_ = manager;
  manager->ConnectionApprovalCallback = [this](const platform::ConnectionApprovalRequest& request,
                                               platform::ConnectionApprovalResponse& response) {
    Approval(request, response);
  };
  connectedSubscription_ = manager->OnClientConnected.Subscribe([this](platform::ClientId id) { ClientConnected(id); });
  disconnectedSubscription_ =
      manager->OnClientDisconnect.Subscribe([this](platform::ClientId id) { ClientDisconnected(id); });
}

void Networking::Unhook() {
  platform::NetworkManager* manager = hooked_.Get();
  // Cleared first, so a repeated call returns early: StopNet unhooks, and destroying the object
  // can lead to OnDisable unhooking again.
  hooked_ = nullptr;
  if (!manager) return;
  manager->ConnectionApprovalCallback = nullptr;
  manager->OnClientConnected.Unsubscribe(connectedSubscription_);
  manager->OnClientDisconnect.Unsubscribe(disconnectedSubscription_);
}

void Networking::Approval(const platform::ConnectionApprovalRequest& request,
                          platform::ConnectionApprovalResponse& response) {
  // The joining side sends its player name as UTF-16LE; a stray last byte is dropped and unpaired
  // surrogates are replaced.
  const std::string name = platform::text::Utf16LeToUtf8(request.Payload);
  platform::Log::Info("new connection");
  if (ServerLobbyUi::GameStarted.Get()) {
    response.Approved = false;
    response.CreatePlayerObject = false;
    return;
  }
  if (ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get()) {
    if (LobbySettings* options = room->GetComponent<LobbySettings>()) options->newPlayer(request.ClientNetworkId);
  }
  // The record is added before the approval is given, since ClientConnected looks the name up by
  // id for the join line.
  PlayersN.Add(PlayerData(name, request.ClientNetworkId));
  response.Approved = true;
  response.CreatePlayerObject = true;
}

void Networking::ClientConnected(std::uint64_t id) { Chat::SendServerChatMessage(GetPlayer(id).GetName() + " Joined"); }

// On a client this event means its own connection is lost. The host copies the record before
// removing it and runs the siege check last, once the player is off the list.
void Networking::ClientDisconnected(std::uint64_t id) {
  if (!isHost()) {
    OnKicked();
    return;
  }
  const PlayerData leaving = GetPlayer(id);
  Vehicle::FreeSeatsOf(id);
  Chat::SendServerChatMessage(leaving.GetName() + " Left");
  NetworkPlayer::PlayerDisconnected(id);
  RemovePlayer(id);
  CheckSiegeSurvivors();
}

void Networking::CheckSiegeSurvivors() {
  if (GamemodeManager::CurrentGamemode.Get() != GamemodeManager::Gamemode::Siege) return;
  if (SiegeManager* siege = SiegeManager::instance.Get().Get()) siege->CheckAlivePlayers();
}

// In a scene other than 0 the second notice overwrites the lobby one; in scene 0 the lobby text
// stays. StopNet comes last because it destroys this session's object.
void Networking::OnKicked() {
  if (ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get()) {
    MainMenu::NotificationString = LanguageManager::GetLocalizedString("YOU WERE KICKED BY THE ROOM OWNER");
    room->OnLobbyQuit();
  }
  platform::World& world = GetWorld();
  if (world.ActiveScene().buildIndex != 0) {
    MainMenu::NotificationString = LanguageManager::GetLocalizedString("SERVER WAS CLOSED");
    world.LoadScene(0);
  } else if (ServerBrowser* browser = ServerBrowser::instance.Get().Get()) {
    browser->CloseChosenServerWindow(false);
  }
  StopNet();
}

void Networking::KickPlayer(std::uint64_t id) {
  Networking* session = instance.Get().Get();
  platform::NetworkManager* manager = platform::NetworkManager::Singleton();
  if (!session || !manager || !manager->IsHost()) return;
  if (id == serverId()) {
    platform::Log::Warning("The host cannot kick itself");
    return;
  }
  auto client = manager->ConnectedClients().find(id);
  if (client == manager->ConnectedClients().end()) {
    platform::Log::Warning("No connected player " + std::to_string(id) + " to kick");
    return;
  }
  Vehicle::FreeSeatsOf(id);
  // The avatar is despawned while the client entry is still valid; DisconnectClient may drop that
  // entry, so the iterator is not used after it.
  if (client->second.PlayerObject) client->second.PlayerObject->Despawn(true);
  // A client disconnected on purpose is not reported to the host's own disconnect handler.
  manager->DisconnectClient(id);
  // The name has to be read before RemovePlayer, after which GetPlayer would return an empty
  // record.
  Chat::SendServerChatMessage(session->GetPlayer(id).GetName() + " was kicked");
  session->RemovePlayer(id);
  CheckSiegeSurvivors();
  // The disconnect handlers never hear of a kick, so the ready gate is checked here.
  if (GamemodeManager::CurrentGamemode.Get() != GamemodeManager::Gamemode::Demolition) {
    if (GamemodeManager* modes = GamemodeManager::instance.Get().Get()) modes->CheckForGameReady();
  }
}

// Unhooks before the shutdown, so that it cannot call back into ClientDisconnected. With the
// switch on, a session enabled later stays unhooked until the switch is cleared.
void Networking::StopNet() {
  RunningSingleplayer = true;
  Unhook();
  if (platform::NetworkManager* manager = platform::NetworkManager::Singleton(); manager && manager->IsListening()) {
    manager->Shutdown();
  }
  GetWorld().Destroy(gameObject());
}

// Returns a copy, never a handle into the list. An unknown id yields a default record with an
// empty name and Id 0, the same Id as the host's.
PlayerData Networking::GetPlayer(std::uint64_t id) const {
  for (const PlayerData& record : PlayersN) {
    if (record.Id == id) return record;
  }
  return PlayerData();
}

std::optional<PlayerData> Networking::GetPlayer(std::string_view name) const {
  for (const PlayerData& record : PlayersN) {
    if (record.GetName() == name) return record;
  }
  return std::nullopt;
}

// Equality goes by Id, so of several records for one player the first listed is kept.
std::vector<PlayerData> Networking::GetPlayers() const {
  std::vector<PlayerData> players;
  for (const PlayerData& record : PlayersN) {
    if (std::find(players.begin(), players.end(), record) == players.end()) players.push_back(record);
  }
  return players;
}

NetworkPlayer* Networking::GetNetworkPlayer(std::uint64_t id) {
  platform::NetworkManager* manager = platform::NetworkManager::Singleton();
  if (!manager || !manager->IsHost()) return nullptr;
  auto client = manager->ConnectedClients().find(id);
  if (client == manager->ConnectedClients().end() || !client->second.PlayerObject) return nullptr;
  return client->second.PlayerObject->GetComponent<NetworkPlayer>();
}

// Replaces the entry with the same Id. A player who has left is not found, and the update is
// dropped instead of listing them again.
void Networking::UpdatePlayerData(const PlayerData& record) {
  const int index = PlayersN.IndexOf(record);
  if (index >= 0) PlayersN.Set(index, record);
}

void Networking::RemovePlayer(std::uint64_t id) {
  if (!isHost()) return;
  PlayerData key;
  key.Id = id;
  PlayersN.Remove(key);
}

void Networking::SpawnClientItem_ServerRpc(platform::Vector3 pos, std::int32_t id) {
  SendServerRpc(kSpawnClientItemCall, pos, id);
}

void Networking::SpawnClientItemReceived(platform::Vector3 pos, std::int32_t id, platform::ServerRpcParams params) {
  if (!isHost()) return;
  // Any client may send this; only the sandbox mode places items for clients.
  if (GamemodeManager::CurrentGamemode.Get() != GamemodeManager::Gamemode::Demolition) {
    platform::Log::Limited(platform::LogLevel::Warning, "spawn-refused",
                           "Refused a spawn request from client " + std::to_string(params.SenderClientId) +
                               ": the spawn menu is not available in this mode");
    return;
  }
  SpawnMenu* menu = SpawnMenu::instance.Get().Get();
  // The bounds are checked before the cast, as a negative id would become a huge index. With two
  // items, 0 and 1 pass while 2 and -1 are dropped silently.
  if (!menu || id < 0 || id >= static_cast<std::int32_t>(menu->itemsData.Items.size())) return;
  menu->SpawnItem(menu->itemsData.Items[static_cast<std::size_t>(id)], pos, params.SenderClientId);
}

void Networking::Update() {
  if (!platform::Input::GetKeyDown(platform::KeyCode::H)) return;
  playerTest.clear();
  for (const PlayerData& record : GetPlayers()) {
    platform::Log::Info("Adding " + record.GetName());
    playerTest.push_back(record.GetName());
  }
}
