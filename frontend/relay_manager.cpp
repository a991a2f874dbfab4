/*
 * Runs the menu's online sessions as coroutines over the lobby and relay services. Start
 * initialises the services, hooks the sign-in events and signs the player in, which has to come
 * first because creating and joining send the player's id. CreateLobby and JoinLobby return an
 * operation at once, and their routines complete it later with true or false. A host gets its
 * relay allocation and join code before the lobby that carries the code; a client enters the lobby
 * first, reads the code from its data and then joins the allocation. The per-peer statics LobbyId,
 * IsLobbyOwner and InLobby hold the outcome, and the heartbeat and the leaving methods act on
 * them.
 */
#include "frontend/relay_manager.h"

#include <utility>

#include "core/networking.h"
#include "frontend/main_menu.h"
#include "frontend/server_lobby_ui.h"
#include "frontend/storefront_manager.h"
#include "platform/app/system_info.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/network_manager.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/online/online_services.h"
#include "platform/store/preference_store.h"

namespace {

platform::DataEntry Member(std::string value) { return {std::move(value), platform::DataVisibility::Member}; }
platform::DataEntry Public(std::string value) { return {std::move(value), platform::DataVisibility::Public}; }

}  // namespace

// JoinCode stays empty here: it comes from a separate GetJoinCode call, whose answer
// CreateLobbyRoutine stores afterwards.
RelayData RelayData::FromAllocation(const platform::RelayAllocation& allocation) {
  RelayData data;
  data.IpAdress = allocation.relayAddress;
  data.port = allocation.relayPort;
  data.AllocationID = allocation.allocationId;
  data.AllocationIDBytes = allocation.allocationIdBytes;
  data.HostConnectionData = allocation.hostConnectionData;
  data.ConnectionData = allocation.connectionData;
  data.Key = allocation.key;
  return data;
}

// The values are matched by position. Four of them are byte vectors of one type, so the compiler
// would not notice two of them swapped.
platform::RelayServerData RelayData::ServerData() const {
  return {IpAdress, port, AllocationIDBytes, Key, ConnectionData, HostConnectionData};
}

RelayManager::RelayManager() = default;

// Each UTF-16 unit goes out low byte first, so "A" (U+0041) becomes 41 00. A character outside the
// basic plane takes two units and thus four bytes. No length or terminator is added, and an empty
// name gives an empty payload.
std::vector<std::uint8_t> RelayManager::NicknamePayload() {
  const std::u16string name = platform::text::Utf8ToUtf16(MainMenu::PlayerName.Get());
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : name) bytes.insert(bytes.end(), {std::uint8_t(unit & 0xFF), std::uint8_t(unit >> 8)});
  return bytes;
}

// The slot is taken only when it is empty, so a second manager in the same world does not displace
// the first.
void RelayManager::Awake() {
  if (!instance.Get()) instance = this;
}

void RelayManager::Start() { StartCoroutine(Initialize()); }

// The events are hooked after the services have started but before the sign-in, so the first
// sign-in is logged too. The IsSignedIn test lets a reloaded menu keep its player. A failed start
// ends here, with no hooks and no sign-in.
platform::Routine RelayManager::Initialize() {
  platform::OnlineServices& online = GetWorld().GetSystem<platform::OnlineServices>();
  auto started = co_await online.Initialize(environment);
  if (!started) {
    platform::Log::Error("The online services could not be initialised: " + started.Error().message);
    co_return;
  }
  SetupEvents();
  if (!online.Auth().IsSignedIn()) co_await SingInAnonymouslyAsync();
}

// The handlers use the authentication object, not this manager. The returned ids are kept because
// OnDestroy needs them to unhook.
void RelayManager::SetupEvents() {
  platform::Authentication& auth = GetWorld().GetSystem<platform::OnlineServices>().Auth();
  signedIn_ = auth.SignedIn.Subscribe([&auth] { platform::Log::Info("Player ID: " + auth.PlayerId()); });
  signInFailed_ = auth.SignInFailed.Subscribe([](const platform::ServiceError& e) { platform::Log::Error(e.message); });
  signedOut_ = auth.SignedOut.Subscribe([] { platform::Log::Info("Signed out"); });
}

platform::Routine RelayManager::SingInAnonymouslyAsync() {
  auto player = co_await GetWorld().GetSystem<platform::OnlineServices>().Auth().SignInAnonymously();
  if (player) {
    platform::Log::Info("authenticated");
  } else {
    platform::Log::Error(player.Error().message);
  }
}

// Reads the player id and nickname at the time of the call, so it has to run after the sign-in.
// The "c" entry is left out entirely unless the preference is exactly 1.
platform::LobbyPlayerRecord RelayManager::BuildPlayer() {
  platform::LobbyPlayerRecord player;
  player.id = GetWorld().GetSystem<platform::OnlineServices>().Auth().PlayerId();
  player.data["Nickname"] = Member(MainMenu::PlayerName.Get());
  if (platform::PreferenceStore::Default().GetInt("estr") == 1) player.data["c"] = Member("1");
  lobbyPlayer = player;
  return player;
}

// The operation is a shared handle: the routine completes its own copy and the caller sees the
// result. The strings are moved into the routine's by-value parameters, so they outlive each
// suspension.
platform::AsyncOp<bool> RelayManager::CreateLobby(std::string lobbyname, std::string Owner, std::string map,
                                                  std::string gamemode, bool privateLobby) {
  platform::AsyncOp<bool> done;
  StartCoroutine(CreateLobbyRoutine(done, std::move(lobbyname), std::move(Owner), std::move(map), std::move(gamemode),
                                    privateLobby));
  return done;
}

// The flags are cleared before the operation completes, so whoever waits on it finds them already
// false.
void RelayManager::Fail(const platform::AsyncOp<bool>& done, const std::string& line) {
  platform::Log::Error(line);
  InLobby = false;
  IsLobbyOwner = false;
  done.Complete(false);
}

platform::Routine RelayManager::CreateLobbyRoutine(platform::AsyncOp<bool> done, std::string lobbyname,
                                                   std::string Owner, std::string map, std::string gamemode,
                                                   bool privateLobby) {
  platform::OnlineServices& online = GetWorld().GetSystem<platform::OnlineServices>();
  // Both relay calls come before the lobby exists, because the lobby is created with the join code
  // in its data. A failure in either one therefore leaves no lobby at the service.
  auto allocation = co_await online.Relay().CreateAllocation(maxConnections);
  if (!allocation) co_return Fail(done, allocation.Error().message);
  relayHostData = RelayData::FromAllocation(allocation.Value());
  auto joinCode = co_await online.Relay().GetJoinCode(relayHostData.AllocationID);
  if (!joinCode) co_return Fail(done, joinCode.Error().message);
  relayHostData.JoinCode = joinCode.Value();

  platform::CreateLobbyOptions options;
  options.isPrivate = privateLobby;
  options.player = BuildPlayer();
  // The join code is the one entry with Member visibility; JoinLobbyRoutine reads it from the
  // record its own join returns.
  options.data = {{"owner", Public(Owner)},
                  {"map", Public(map)},
                  {"gamemode", Public(gamemode)},
                  {"code", Member(relayHostData.JoinCode)},
                  {"version", Public(std::string(platform::SystemInfo::Version()))},
                  {"platform", Public("2")}};
  auto lobby = co_await online.Lobbies().CreateLobby(lobbyname, kMaxPlayers, options);
  if (!lobby) co_return Fail(done, "Failed to create lobby: " + lobby.Error().message);
  LobbyIn = lobby.Value();
  LobbyId = LobbyIn.id;
  platform::Log::Info("Created lobby " + LobbyIn.id);
  // InLobby has to be set before the heartbeat starts: the loop tests it first and would otherwise
  // end without a single beat.
  IsLobbyOwner = true;
  InLobby = true;
  StartCoroutine(HeartbeatLobbyRoutine(LobbyIn.id, kHeartbeatSeconds));
  std::string error;
  if (!PrepareSession(relayHostData, error)) co_return Fail(done, "Failed to create lobby: " + error);
  StorefrontManager::OnLobbyJoined();
  done.Complete(true);
}

platform::AsyncOp<bool> RelayManager::JoinLobby(std::string id, bool byCode, std::shared_ptr<const bool> cancel) {
  platform::AsyncOp<bool> done;
  StartCoroutine(JoinLobbyRoutine(done, std::move(id), byCode, std::move(cancel)));
  return done;
}

// Writes no flags, unlike Fail. An empty id means the service refused the join, so there is no
// slot to give back. The removal is sent without waiting for its answer.
void RelayManager::AbandonJoin(const platform::AsyncOp<bool>& done, const std::string& joinedLobbyId) {
  platform::OnlineServices& online = GetWorld().GetSystem<platform::OnlineServices>();
  if (!joinedLobbyId.empty()) online.Lobbies().RemovePlayer(joinedLobbyId, online.Auth().PlayerId());
  platform::Log::Info("Join cancelled");
  done.Complete(false);
}

platform::Routine RelayManager::JoinLobbyRoutine(platform::AsyncOp<bool> done, std::string id, bool byCode,
                                                 std::shared_ptr<const bool> cancel) {
  // A null pointer means the join cannot be cancelled. The flag is shared with the caller, so it
  // is read afresh after each wait.
  const auto cancelled = [&cancel] { return cancel && *cancel; };
  platform::OnlineServices& online = GetWorld().GetSystem<platform::OnlineServices>();
  const platform::LobbyPlayerRecord player = BuildPlayer();
  platform::AsyncOp<platform::ServiceResult<platform::LobbyRecord>> joining =
      byCode ? online.Lobbies().JoinLobbyByCode(id, player) : online.Lobbies().JoinLobbyById(id, player);
  auto lobby = co_await joining;
  // Cancellation is tested before the error, so a join that was both given up and refused is
  // logged as cancelled, not as a failure.
  if (cancelled()) co_return AbandonJoin(done, lobby ? lobby.Value().id : std::string());
  if (!lobby) co_return Fail(done, "Cannot join lobby: " + lobby.Error().message);
  const platform::LobbyRecord joined = lobby.Value();
  // From here on the player is a member: a failure gives its slot back.
  const auto failJoined = [&](const std::string& message) {
    online.Lobbies().RemovePlayer(joined.id, online.Auth().PlayerId());
    Fail(done, "Cannot join lobby: " + message);
  };
  const auto code = joined.data.find("code");
  if (code == joined.data.end()) {
    LobbyIn = joined;
    LobbyId = joined.id;
    co_return failJoined("the lobby has no relay code");
  }
  auto allocation = co_await online.Relay().JoinAllocation(code->second.value);
  if (cancelled()) co_return AbandonJoin(done, joined.id);
  // The lobby is recorded only past the last cancellation test, so a join given up leaves LobbyIn
  // and LobbyId as they were.
  LobbyIn = joined;
  LobbyId = joined.id;
  if (!allocation) co_return failJoined(allocation.Error().message);
  relayJoinData = RelayData::FromAllocation(allocation.Value());
  std::string error;
  if (!PrepareSession(relayJoinData, error)) co_return failJoined(error);
  platform::NetworkManager* manager = MainMenu::networkManager.Get().Get();
  // PrepareSession has already ruled out a null manager. The payload must be in place before
  // StartClient, since the client sends it when it starts.
  manager->ConnectionData = NicknamePayload();
  if (!manager->StartClient()) co_return failJoined("the client did not start");
  platform::Log::Info("Lobby Joined");
  IsLobbyOwner = false;
  InLobby = true;
  StorefrontManager::OnLobbyJoined();
  done.Complete(true);
}

// Callers use the network manager without a test of their own after this returns true. On false,
// `error` holds the reason, which they put into their log line.
bool RelayManager::PrepareSession(const RelayData& relay, std::string& error) {
  platform::NetworkManager* manager = MainMenu::networkManager.Get().Get();
  if (!manager) {
    error = "the scene has no online network manager";
    return false;
  }
  manager->SetTransport(std::make_unique<platform::RelayTransport>(relay.ServerData()));
  if (!platform::Content::Instantiate(GetWorld(), "Network/Networking")) {
    error = "the session object could not be created";
    return false;
  }
  return true;
}

// Beats first and waits afterwards, so with 15 s the beats fall at 0, 15 and 30 s. InLobby is read
// only between waits: once it is cleared the loop sends nothing more, but ends up to one wait
// later. The id is a copy, unaffected by later changes of LobbyId.
platform::Routine RelayManager::HeartbeatLobbyRoutine(std::string lobbyId, float waitTimeSeconds) {
  platform::OnlineServices& online = GetWorld().GetSystem<platform::OnlineServices>();
  while (InLobby.Get()) {
    platform::Log::Info("Heartbeat");
    online.Lobbies().SendHeartbeat(lobbyId);
    co_await platform::WaitSeconds(waitTimeSeconds);
  }
}

void RelayManager::StopLobby() {
  GetWorld().GetSystem<platform::OnlineServices>().Lobbies().DeleteLobby(LobbyId.Get());
  InLobby = false;
  StorefrontManager::OnLobbyLeft();
}

void RelayManager::LeaveLobby() {
  // An empty id means no lobby was ever recorded, which lets OnDestroy call this unconditionally.
  if (LobbyId.Get().empty()) return;
  platform::OnlineServices& online = GetWorld().GetSystem<platform::OnlineServices>();
  // The owner removes the players its lobby room lists and then deletes the lobby; without a room
  // it only deletes. A member removes just itself. Ownership decides the branch, so it is cleared
  // only at the end.
  if (IsLobbyOwner.Get()) {
    if (ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get()) {
      for (const platform::LobbyPlayerRecord& player : room->lobbyPlayers) {
        online.Lobbies().RemovePlayer(LobbyId.Get(), player.id);
      }
    }
    StopLobby();
  } else {
    online.Lobbies().RemovePlayer(LobbyId.Get(), online.Auth().PlayerId());
  }
  StorefrontManager::OnLobbyLeft();
  IsLobbyOwner = false;
  InLobby = false;
}

// Keeps the order of a relay join: session object, then payload, then StartClient. It sets no
// transport, so the manager's present one is used.
void RelayManager::EditorMultiplayerStart() {
  platform::NetworkManager* manager = MainMenu::networkManager.Get().Get();
  if (!manager) {
    platform::Log::Error("Cannot start a client: the scene has no online network manager");
    return;
  }
  if (!platform::Content::Instantiate(GetWorld(), "Network/Networking")) {
    platform::Log::Error("Cannot start a client: the session object could not be created");
    return;
  }
  Networking::RunningSingleplayer = false;
  if (ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get()) room->Onlobbyjoined();
  manager->ConnectionData = NicknamePayload();
  manager->StartClient();
}

void RelayManager::OnApplicationQuit() {
  if (InLobby.Get()) StopLobby();
}

void RelayManager::OnDestroy() {
  LeaveLobby();
  // The authentication object outlives this manager across menu loads. Without the unhooking, each
  // load would add one more log line per event.
  if (platform::OnlineServices* online = GetWorld().FindSystem<platform::OnlineServices>()) {
    online->Auth().SignedIn.Unsubscribe(signedIn_);
    online->Auth().SignInFailed.Unsubscribe(signInFailed_);
    online->Auth().SignedOut.Unsubscribe(signedOut_);
  }
}
