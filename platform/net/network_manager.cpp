/*
 * Runs a networked session over a transport, as the host that approves clients and spawns objects
 * or as a client that mirrors them. Receive turns transport events into messages for the host or
 * client dispatcher, while SendPending encodes dirty variables and flushes each connection's
 * writer. Both roles share the tables of connections and spawned objects. Callbacks may stop the
 * session or drop a connection, so listening_ and connections are checked again after them. A
 * client loading a scene queues messages and replays them in order afterwards.
 */
#include "platform/net/network_manager.h"

#include "platform/base/log.h"
#include "platform/net/net_log.h"
#include "platform/net/byte_reader.h"
#include "platform/net/byte_writer.h"
#include "platform/net/net_system.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_object.h"
#include "platform/net/network_transform.h"
#include "platform/net/network_variable_base.h"
#include "platform/net/packet_reader.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {
namespace {

// A closing transport gets this long to deliver what was queued before it is left alone.
constexpr double kCloseGraceSeconds = 2.0;
// Bounds one frame's receive work, so a flood cannot stall the frame forever.
constexpr int kMaxEventsPerFrame = 4096;
// Messages held while a scene loads; a host that sends more is misbehaving.
constexpr std::size_t kMaxDeferredMessages = 65536;

// Bits of the flags byte that SpawnMessage writes and ReceiveSpawn tests, so both peers must agree
// on the values. A placed object that goes with its scene is sent as 2 | 4 = 6.
enum SpawnFlags : std::uint8_t { kPlayerObject = 1, kPlaced = 2, kDestroyWithScene = 4 };

std::string KindName(MessageKind kind) { return std::to_string(static_cast<int>(kind)); }

}  // namespace

NetworkManager::NetworkManager() = default;
NetworkManager::~NetworkManager() = default;

// Refused while running because the open connections hold ids that belong to the current
// transport. Assigning a new one destroys the old one, so any drain still in progress ends here
// too.
void NetworkManager::SetTransport(std::unique_ptr<Transport> transport) {
  if (listening_) {
    Log::Error("The transport cannot change while the network manager runs", gameObject().Name());
    return;
  }
  transport_ = std::move(transport);
  closing_ = false;
}

// Registering a path again replaces its factory. InstantiateTemplate asks these factories before
// it turns to Content.
void NetworkManager::RegisterTemplate(std::string resourcePath, TemplateFactory factory) {
  factories_[std::move(resourcePath)] = std::move(factory);
}

NetworkManager* NetworkManager::Singleton() {
  World* world = World::Current();
  NetSystem* system = world ? world->FindSystem<NetSystem>() : nullptr;
  return system ? system->Active() : nullptr;
}

void NetworkManager::Awake() {
  GetWorld().GetSystem<NetSystem>().Add(*this);
  sceneSubscription_ = GetWorld().SceneLoaded().Subscribe([this](int) { SceneArrived(); });
}

// The subscription captures this, so it goes first and no scene load can reach a manager that is
// being torn down. Shutdown then ends a running session before the manager leaves the net system.
void NetworkManager::OnDestroy() {
  GetWorld().SceneLoaded().Unsubscribe(sceneSubscription_);
  Shutdown();
  if (NetSystem* system = GetWorld().FindSystem<NetSystem>()) system->Remove(*this);
}

// The host lists every entry of clients_, its own included. A client knows only itself, and
// reports that only once the host has declared it synchronised.
std::vector<ClientId> NetworkManager::ConnectedClientsIds() const {
  std::vector<ClientId> ids;
  if (host_) {
    for (const auto& [id, client] : clients_) ids.push_back(id);
  } else if (synchronised_) {
    ids.push_back(localClientId_);
  }
  return ids;
}

NetworkObject* NetworkManager::LocalPlayerObject() const { return localPlayer_.Get(); }

// An entry can outlast its object, in which case its Ref yields null. Callers get null for that
// and for an unknown id, so one test covers both.
NetworkObject* NetworkManager::FindSpawned(NetworkId id) const {
  auto it = spawned_.find(id);
  return it == spawned_.end() ? nullptr : it->second.Get();
}

// The result is a separate list, which lets ClientGone erase entries from spawned_ while it walks
// the objects.
std::vector<NetworkObject*> NetworkManager::SpawnedObjects() const {
  std::vector<NetworkObject*> objects;
  for (const auto& [id, ref] : spawned_) {
    if (ref) objects.push_back(ref.Get());
  }
  return objects;
}

// ---- starting and stopping

bool NetworkManager::StartHost() {
  if (listening_) {
    Log::Warning("The network manager is already running", gameObject().Name());
    return false;
  }
  // A host may run without a transport; it then simply has no connections. When there is one, a
  // failed start leaves the manager's state untouched.
  if (transport_ && !transport_->StartServer()) return false;
  closing_ = false;
  host_ = listening_ = true;
  localClientId_ = kServerClientId;
  Activate();
  AdoptPlacedObjects();
  const ConnectionApprovalResponse response = RunApproval(kServerClientId, ConnectionData);
  // Spawn callbacks of the adopted objects and the approval callback have run by now, and either
  // may have shut the session down.
  if (!listening_) return false;
  if (!response.Approved) {
    Log::Error("The host's own connection was refused", gameObject().Name());
    Shutdown();
    return false;
  }
  // The host's own entry must exist before its player object is created, because SpawnOnHost
  // stores the player in the owner's entry.
  clients_[kServerClientId] = NetworkClient{kServerClientId, {}};
  if (response.CreatePlayerObject) CreatePlayerObject(kServerClientId, response);
  OnServerStarted.Invoke();
  if (listening_) OnClientConnected.Invoke(kServerClientId);
  // A handler of either event may stop the session, so the result is the state after both rather
  // than a plain true.
  return listening_;
}

// True means only that connecting has begun. The transport's Connected event sends the request,
// and the client counts as connected when the Synchronised message arrives after its approval and
// first spawns.
bool NetworkManager::StartClient() {
  if (listening_) {
    Log::Warning("The network manager is already running", gameObject().Name());
    return false;
  }
  if (!transport_) {
    Log::Error("Cannot join without a transport", gameObject().Name());
    return false;
  }
  if (!transport_->StartClient()) return false;
  closing_ = false;
  listening_ = true;
  Activate();
  return true;
}

void NetworkManager::Activate() {
  GetWorld().GetSystem<NetSystem>().SetActive(*this);
  // A running session outlives the scene loads it makes.
  if (!transform().Parent()) GetWorld().DontDestroyOnLoad(gameObject());
}

// The order matters: final variable changes and queued messages need the connections that Reset
// drops, so they are flushed first. Objects are then despawned and the transport closed. Closing
// at realtime 10.0 sets the drain deadline to 12.0, and Receive must keep running for the drain to
// proceed. A second call returns at once because listening_ is already false.
void NetworkManager::Shutdown() {
  if (!listening_) return;
  FlushVariables();
  FlushConnections();
  DespawnEverything();
  if (transport_) {
    transport_->Close();
    closing_ = true;
    closingDeadline_ = GetWorld().GetClock().realtime + kCloseGraceSeconds;
  }
  Reset();
}

// Client ids start again at 1 for the next session, but nextNetworkId_ is not touched, so object
// ids keep counting up. The closing state is also left alone, since Shutdown sets it just before
// calling this.
void NetworkManager::Reset() {
  connections_.clear();
  clients_.clear();
  spawned_.clear();
  localPlayer_.Reset();
  localClientId_ = kServerClientId;
  nextClientId_ = 1;
  host_ = listening_ = synchronised_ = awaitingScene_ = false;
  deferred_.clear();
}

// The table is copied and emptied first, so code reached from DespawnLocally finds no spawned
// objects and cannot disturb the loop. Scene objects stay in the world unspawned; the others are
// destroyed.
void NetworkManager::DespawnEverything() {
  const auto spawned = spawned_;
  spawned_.clear();
  for (const auto& [id, ref] : spawned) {
    NetworkObject* object = ref.Get();
    if (!object) continue;
    object->DespawnLocally();
    if (!object->IsSceneObject()) GetWorld().Destroy(object->gameObject());
  }
}

void NetworkManager::DisconnectClient(ClientId client) {
  if (!host_ || client == kServerClientId) {
    Log::Warning("Only the host disconnects clients, and not itself", gameObject().Name());
    return;
  }
  Connection* connection = ConnectionOf(client);
  if (!connection) return;
  // What is already queued for this client goes to the transport before the disconnect. The
  // connection is then erased before ClientGone, so the despawn messages sent there are not
  // addressed to the client that left.
  connection->reliable->Flush();
  transport_->Disconnect(connection->id);
  connections_.erase(connection->id);
  // With report false, OnClientDisconnect is not raised for a disconnect the host asked for
  // itself.
  ClientGone(client, false);
}

// ---- sending

NetworkManager::Connection& NetworkManager::AddConnection(ConnectionId id) {
  // An id seen before reuses its entry but gets a new writer. The writer's callback keeps the id
  // rather than a reference to the connection, so it does not depend on where the entry lives.
  Connection& c = connections_[id];
  c.id = id;
  c.reliable = std::make_unique<PacketWriter>([this, id](std::vector<std::uint8_t>&& packet) {
    if (transport_) transport_->Send(id, NetChannel::Reliable, std::move(packet));
  });
  return c;
}

// Matches approved connections only, so a client whose approval is still being decided is not
// found, although it already has an id.
NetworkManager::Connection* NetworkManager::ConnectionOf(ClientId client) {
  for (auto& [id, c] : connections_) {
    if (c.approved && c.client == client) return &c;
  }
  return nullptr;
}

void NetworkManager::Send(Connection& connection, MessageKind kind, const std::vector<std::uint8_t>& body) {
  connection.reliable->Add(kind, body);
}

// Passing kServerClientId as the exception excludes nobody. With clients 1, 2 and 3 approved and 2
// as the exception, 1 and 3 receive the message.
void NetworkManager::SendToApproved(MessageKind kind, const std::vector<std::uint8_t>& body, ClientId except) {
  for (auto& [id, c] : connections_) {
    if (c.approved && (except == kServerClientId || c.client != except)) Send(c, kind, body);
  }
}

// The writers must hand over their packets first, since the transport can only push out what it
// has been given.
void NetworkManager::FlushConnections() {
  for (auto& [id, c] : connections_) c.reliable->Flush();
  if (transport_) transport_->Flush();
}

void NetworkManager::SendPending() {
  if (!listening_) return;
  // Variable changes are queued into the writers before these are flushed, so they leave in the
  // same pass instead of waiting for the next one.
  FlushVariables();
  FlushConnections();
}

namespace {
// Every message about one behaviour starts with its object's network id and its place on the object.
std::vector<std::uint8_t> AddressedBody(const NetworkBehaviour& behaviour) {
  std::vector<std::uint8_t> body;
  ByteWriter w(body);
  w.WriteU64(behaviour.NetworkObjectId());
  w.WriteU16(behaviour.BehaviourIndex());
  return body;
}

// A replicated value's change: its object, behaviour and place on the behaviour, then the change.
std::vector<std::uint8_t> ChangeBody(NetworkId object, std::uint16_t behaviour, std::uint16_t variable,
                                     std::span<const std::uint8_t> delta) {
  std::vector<std::uint8_t> body;
  ByteWriter w(body);
  w.WriteU64(object);
  w.WriteU16(behaviour);
  w.WriteU16(variable);
  w.WriteBytes(delta);
  return body;
}
}  // namespace

void NetworkManager::SendCallToServer(const NetworkBehaviour& behaviour, std::uint32_t messageId,
                                      std::span<const std::uint8_t> args) {
  // The first connection is taken to be the host. With none open, the call is dropped without a
  // message.
  if (connections_.empty()) return;
  std::vector<std::uint8_t> body = AddressedBody(behaviour);
  ByteWriter w(body);
  w.WriteU32(messageId);
  w.WriteBytes(args);
  Send(connections_.begin()->second, MessageKind::Call, body);
}

// Builds a packet holding just this message with a temporary writer, so it neither waits for nor
// mixes with the connection's reliable queue. The packet is complete only after Flush has passed
// it to the callback.
void NetworkManager::SendUnreliable(Connection& connection, MessageKind kind, std::span<const std::uint8_t> body) {
  if (!transport_) return;
  std::vector<std::uint8_t> packet;
  PacketWriter single([&](std::vector<std::uint8_t>&& p) { packet = std::move(p); });
  single.Add(kind, body);
  single.Flush();
  transport_->Send(connection.id, NetChannel::Unreliable, std::move(packet));
}

void NetworkManager::SendPose(const NetworkBehaviour& behaviour, Vector3 position, Quaternion rotation, bool teleport,
                              ClientId except) {
  std::vector<std::uint8_t> body = AddressedBody(behaviour);
  ByteWriter w(body);
  w.WriteBool(teleport);
  w.WriteVector3(position);
  w.WriteQuaternion(rotation);
  for (auto& [id, c] : connections_) {
    // Approval is recorded only on the host, so a client sends to its connection without that
    // test. The host sends to approved clients, leaving out the excepted one.
    if (!host_ || (c.approved && (except == kServerClientId || c.client != except))) {
      SendUnreliable(c, MessageKind::Transform, body);
    }
  }
}

// Returns false only for bytes that do not parse exactly. A well-formed pose that cannot be used
// returns true, so HandlePacket does not also report it as malformed.
bool NetworkManager::ReceivePose(ByteReader& r, ClientId sender) {
  NetworkId id = 0;
  std::uint16_t behaviour = 0;
  bool teleport = false;
  Vector3 position;
  Quaternion rotation;
  if (!r.ReadU64(id) || !r.ReadU16(behaviour) || !r.ReadBool(teleport) || !r.ReadVector3(position) ||
      !r.ReadQuaternion(rotation) || !r.AtEnd()) {
    return false;
  }
  NetworkObject* object = FindSpawned(id);
  if (!object) return true;  // unreliable poses may outlive their object
  // An index past the end and a behaviour that is not a NetworkTransform both give a null target,
  // which is refused below.
  auto* target = behaviour < object->Behaviours().size()
                     ? dynamic_cast<NetworkTransform*>(object->Behaviours()[behaviour])
                     : nullptr;
  if (!target || !target->ReceivePose(position, rotation, teleport, sender)) {
    // While ownership is being handed over, a pose from this sender can be out of step without
    // being a mistake, so it is dropped without a warning.
    if (target && target->HandoverInFlight(sender)) return true;
    NetLog(LogLevel::Warning, "net.pose-refused",
           "Dropped a pose for network object " + std::to_string(id) + " from client " + std::to_string(sender));
    return true;
  }
  if (host_) {
    for (auto& [connectionId, c] : connections_) {
      // The host relays the message byte for byte. Whole is used because the reader has already
      // reached its end and Rest would have nothing left.
      if (c.approved && c.client != sender) SendUnreliable(c, MessageKind::Transform, r.Whole());
    }
  }
  return true;
}

void NetworkManager::SendCallToClients(const NetworkBehaviour& behaviour, std::uint32_t messageId,
                                       const RpcTargets& targets, std::span<const std::uint8_t> args) {
  std::vector<std::uint8_t> body = AddressedBody(behaviour);
  ByteWriter w(body);
  w.WriteU32(messageId);
  w.WriteBytes(args);
  for (auto& [id, c] : connections_) {
    if (c.approved && targets.Includes(c.client)) Send(c, MessageKind::Call, body);
    // A connection still being decided has not received its spawns, so the call would find no
    // object there. It is kept, and Approve sends it after the spawns.
    if (c.approving && targets.Lists(c.client)) c.heldCalls.push_back(body);
  }
}

// ---- receiving

void NetworkManager::Receive() {
  if (!transport_) return;
  TransportEvent event;
  // After Shutdown the remaining events are read and thrown away until the transport is idle or
  // the deadline has passed. Only then does normal polling resume.
  if (closing_) {
    while (transport_->Poll(event)) {
    }
    if (transport_->Idle() || GetWorld().GetClock().realtime > closingDeadline_) closing_ = false;
    return;
  }
  // If the scene has not arrived in time, the wait is ended as though it had, so that held
  // messages do not stay queued forever. A request made in frame 100 is given up in frame 102.
  if (awaitingScene_ && GetWorld().GetClock().frameCount > sceneRequestFrame_ + 1) {
    Log::Error("The scene the host asked for could not be loaded here", gameObject().Name());
    SceneArrived();
  }
  // listening_ is tested before each poll, because handling one event may end the session. Events
  // beyond the limit stay in the transport for the next call.
  for (int i = 0; i < kMaxEventsPerFrame && listening_ && transport_->Poll(event); ++i) HandleEvent(event);
}

void NetworkManager::HandleEvent(TransportEvent& event) {
  switch (event.type) {
    case TransportEvent::Type::Connected: {
      Connection& c = AddConnection(event.connection);
      // A client introduces itself at once. The host sends nothing yet: the new connection stays
      // unapproved until its ConnectRequest arrives.
      if (!host_) {
        Send(c, MessageKind::ConnectRequest, ConnectionData);
        FlushConnections();
      }
      return;
    }
    case TransportEvent::Type::Disconnected: {
      if (!host_) {
        LostHost();
        return;
      }
      auto it = connections_.find(event.connection);
      if (it == connections_.end()) return;
      // Both values are copied because erasing invalidates the iterator. Erasing comes before
      // ClientGone so that its despawn messages skip this connection, and a peer that was never
      // approved has nothing to clean up.
      const bool approved = it->second.approved;
      const ClientId client = it->second.client;
      connections_.erase(it);
      if (approved) ClientGone(client, true);
      return;
    }
    case TransportEvent::Type::Data: {
      auto it = connections_.find(event.connection);
      if (it != connections_.end()) HandlePacket(it->second, event.channel, event.data);
      return;
    }
  }
}

void NetworkManager::HandlePacket(Connection& connection, NetChannel, std::span<const std::uint8_t> packet) {
  // The id is kept by value because handling a message can erase the connection, for example when
  // approval is refused. The loop therefore looks the connection up again for each message and
  // stops once it is gone.
  const ConnectionId id = connection.id;
  PacketReader reader(packet);
  MessageKind kind{};
  std::span<const std::uint8_t> body;
  while (reader.Next(kind, body)) {
    auto it = connections_.find(id);
    if (!listening_ || it == connections_.end()) return;
    // Only a client sets awaitingScene_. Its messages are copied, since body is merely a view into
    // the packet, and stay in arrival order. Once the queue is full, further ones are dropped with
    // a warning.
    if (awaitingScene_) {
      if (deferred_.size() >= kMaxDeferredMessages) {
        NetLog(LogLevel::Warning, "net.deferred-overflow", "Dropped a network message that arrived during a scene load");
        continue;
      }
      deferred_.emplace_back(kind, std::vector<std::uint8_t>(body.begin(), body.end()));
      continue;
    }
    ByteReader r(body);
    const bool ok = host_ ? HandleOnHost(it->second, kind, r) : HandleOnClient(kind, r);
    if (!ok) Dropped(it->second, kind, "it is malformed or not expected here");
  }
  // Messages in front of the broken header have already been handled; only what follows it is
  // lost.
  if (reader.Malformed()) {
    NetLog(LogLevel::Warning, "net.malformed-packet",
                 "Dropped the rest of a network packet with a broken message header");
  }
}

void NetworkManager::Dropped(const Connection& connection, MessageKind kind, const char* why) {
  const std::string from = host_ ? "client " + std::to_string(connection.client) : std::string("the host");
  NetLog(LogLevel::Warning, "net.dropped-message",
               "Dropped a network message of kind " + KindName(kind) + " from " + from + ": " + why);
}

// False makes HandlePacket log the message as dropped. That covers malformed bodies as well as
// kinds a client has no business sending, such as Spawn.
bool NetworkManager::HandleOnHost(Connection& connection, MessageKind kind, ByteReader& r) {
  if (kind == MessageKind::ConnectRequest) {
    // Approve assigns the client id before it runs the callback, so a repeated request is refused
    // even while the first is still being decided.
    if (connection.approved || connection.client != 0) return false;
    Approve(connection, r.Rest());
    return true;
  }
  if (!connection.approved) return false;
  switch (kind) {
    case MessageKind::Call:
      return ReceiveCall(connection, r);
    case MessageKind::ValueChange:
      return ReceiveChange(r, connection.client);
    case MessageKind::Transform:
      return ReceivePose(r, connection.client);
    case MessageKind::SceneLoaded:
      if (!r.AtEnd()) return false;
      OnClientSceneLoaded.Invoke(connection.client);
      return true;
    default:
      return false;
  }
}

bool NetworkManager::HandleOnClient(MessageKind kind, ByteReader& r) {
  switch (kind) {
    case MessageKind::Approved:
      return ReceiveApproved(r);
    // The message is only checked for form and changes no state. The host disconnects right after
    // sending it, and the resulting Disconnected event ends the session through LostHost.
    case MessageKind::Refused: {
      ClientId id = 0;
      return r.ReadU64(id) && r.AtEnd();
    }
    case MessageKind::Synchronised:
      // Accepted once per session. The host sends it after the spawns and held calls, so
      // OnClientConnected handlers here run once those have been handled.
      if (synchronised_ || !r.AtEnd()) return false;
      synchronised_ = true;
      OnClientConnected.Invoke(localClientId_);
      return true;
    case MessageKind::Spawn:
      return ReceiveSpawn(r);
    case MessageKind::Despawn:
      return ReceiveDespawn(r);
    case MessageKind::Ownership:
      return ReceiveOwnership(r);
    case MessageKind::Call:
      return ReceiveCallFromHost(r);
    case MessageKind::ValueChange:
      return ReceiveChange(r, kServerClientId);
    case MessageKind::SceneLoad:
      return ReceiveSceneLoad(r);
    case MessageKind::Transform:
      return ReceivePose(r, kServerClientId);
    default:
      return false;
  }
}

// ---- host: approval, clients, spawning

ConnectionApprovalResponse NetworkManager::RunApproval(ClientId client, std::span<const std::uint8_t> payload) {
  // Unless approval is switched on and a callback is set, everyone is accepted, and a player
  // object is requested only if PlayerTemplate is set. The callback receives its own copy of the
  // payload and fills in the response.
  ConnectionApprovalResponse response;
  if (!ConnectionApproval || !ConnectionApprovalCallback) {
    response.Approved = true;
    response.CreatePlayerObject = !PlayerTemplate.empty();
    return response;
  }
  ConnectionApprovalRequest request{client, std::vector<std::uint8_t>(payload.begin(), payload.end())};
  ConnectionApprovalCallback(request, response);
  return response;
}

void NetworkManager::Approve(Connection& connection, std::span<const std::uint8_t> payload) {
  const ConnectionId id = connection.id;
  // The number is used up even if the client is refused: when client 3 is turned away, the next
  // one becomes 4.
  const ClientId client = nextClientId_++;
  connection.client = client;
  connection.approving = true;
  const ConnectionApprovalResponse response = RunApproval(client, payload);
  // The approval callback may have stopped the session or dropped this connection. The reference
  // passed in may no longer be valid, so the entry is found again by id.
  auto it = connections_.find(id);
  if (!listening_ || it == connections_.end()) return;
  Connection& c = it->second;
  c.approving = false;
  if (!response.Approved) {
    std::vector<std::uint8_t> body;
    ByteWriter(body).WriteU64(client);
    Send(c, MessageKind::Refused, body);
    // The refusal is still in the writer, so it is flushed before the disconnect and before
    // erasing the entry destroys that writer.
    c.reliable->Flush();
    transport_->Disconnect(id);
    connections_.erase(it);
    return;
  }
  // Changes made so far reach the others before the newcomer gets its full copies.
  FlushVariables();
  // From here on, general sends reach the newcomer. Approved must be its first message, because it
  // carries the client's id and the scene it has to load before the spawns make sense.
  c.approved = true;
  std::vector<std::uint8_t> approved;
  ByteWriter w(approved);
  w.WriteU64(client);
  w.WriteI32(GetWorld().ActiveScene().buildIndex);
  w.WriteShortText(GetWorld().ActiveScene().name);
  Send(c, MessageKind::Approved, approved);
  for (const auto& [networkId, ref] : spawned_) {
    if (const NetworkObject* object = ref.Get()) Send(c, MessageKind::Spawn, SpawnMessage(*object, client));
  }
  // The entry must exist before CreatePlayerObject so that the player can be recorded in it.
  clients_[client] = NetworkClient{client, {}};
  if (response.CreatePlayerObject) CreatePlayerObject(client, response);
  // Spawning the player runs callbacks that may disconnect the client, so the connection is looked
  // up once more. Held calls follow every spawn, the player's included, and Synchronised closes
  // the sequence.
  if (Connection* now = ConnectionOf(client)) {
    for (const auto& call : now->heldCalls) Send(*now, MessageKind::Call, call);
    now->heldCalls.clear();
    Send(*now, MessageKind::Synchronised, {});
  }
  OnClientConnected.Invoke(client);
}

void NetworkManager::CreatePlayerObject(ClientId client, const ConnectionApprovalResponse& response) {
  // A template named in the approval response takes precedence over the manager's default.
  const std::string& path = response.PlayerTemplate.empty() ? PlayerTemplate : response.PlayerTemplate;
  if (path.empty()) {
    Log::Error("No player template to create client " + std::to_string(client) + "'s player object");
    return;
  }
  GameObject* player = InstantiateTemplate(path, response.Position, response.Rotation);
  NetworkObject* object = player ? player->GetComponent<NetworkObject>() : nullptr;
  if (!object) {
    Log::Error("Player template \"" + path + "\" has no NetworkObject");
    if (player) GetWorld().Destroy(*player);
    return;
  }
  SpawnOnHost(*object, client, true, false, false);
}

GameObject* NetworkManager::InstantiateTemplate(const std::string& resourcePath, std::optional<Vector3> position,
                                                std::optional<Quaternion> rotation) {
  GameObject* made = nullptr;
  if (auto it = factories_.find(resourcePath); it != factories_.end()) {
    made = it->second(GetWorld());
  } else {
    // Content::Instantiate is given no world, so the scope puts this manager's world in force for
    // the call.
    World::Scope scope(GetWorld());
    made = Content::Instantiate(resourcePath);
  }
  if (!made) return nullptr;
  // Either value may be missing, and the object then keeps its own. With only a position given,
  // the rotation set by the template stays.
  if (position || rotation) {
    made->transform().SetPositionAndRotation(position.value_or(made->transform().Position()),
                                             rotation.value_or(made->transform().Rotation()));
  }
  // The path is recorded because the spawn message names it, and clients build their copy from it.
  // A template that the object already names is kept.
  if (auto* object = made->GetComponent<NetworkObject>(); object && object->Template.empty()) {
    object->Template = resourcePath;
  }
  return made;
}

// Runs at host start and after each scene load, so objects already spawned are skipped. An object
// with a session key is not marked to be destroyed with its scene.
void NetworkManager::AdoptPlacedObjects() {
  for (NetworkObject* object : GetWorld().FindObjectsOfType<NetworkObject>(true)) {
    if (!object->IsSpawned() && !object->IsBeingDestroyed()) {
      SpawnOnHost(*object, kServerClientId, false, true, object->SessionKey.empty());
    }
  }
}

void NetworkManager::SpawnOnHost(NetworkObject& object, ClientId owner, bool playerObject, bool placed,
                                 bool destroyWithScene) {
  // An object built from a template, or nested in one as an entry naming its own template, is
  // built from that template on the clients.
  if (!placed && object.Template.empty()) object.Template = object.gameObject().TemplatePath();
  if (!placed && object.Template.empty()) {
    Log::Error(object.gameObject().Name() + " has no template; clients cannot build their copy",
               object.gameObject().Name());
  }
  const NetworkId id = nextNetworkId_++;
  object.SpawnLocally(*this, id, owner, playerObject, placed, destroyWithScene);
  spawned_[id] = Ref<NetworkObject>(object);
  if (playerObject) {
    // The player is recorded in its owner's entry, where DespawnOnHost and ClientGone look for it.
    // If the owner is the local client, it also becomes the local player.
    if (auto it = clients_.find(owner); it != clients_.end()) it->second.PlayerObject = Ref<NetworkObject>(object);
    if (owner == localClientId_) localPlayer_ = Ref<NetworkObject>(object);
  }
  // The message is built anew for each client, since it contains only the values that client may
  // read.
  for (auto& [connectionId, c] : connections_) {
    if (c.approved) Send(c, MessageKind::Spawn, SpawnMessage(object, c.client));
  }
  // The spawn messages carried full values, so pending dirty flags would only send them again.
  // They are cleared before OnNetworkSpawn, so that changes made in that callback stay dirty and
  // go out as deltas.
  for (NetworkBehaviour* b : object.Behaviours()) {
    for (NetworkVariableBase* v : b->Variables()) v->ResetDirty();
  }
  // OnNetworkSpawn may destroy behaviours or despawn the object. Walking a copy of references,
  // with a check before each call, keeps the loop valid in both cases.
  std::vector<Ref<NetworkBehaviour>> behaviours(object.Behaviours().begin(), object.Behaviours().end());
  for (const auto& b : behaviours) {
    if (b && object.IsSpawned()) b->OnNetworkSpawn();
  }
}

std::vector<std::uint8_t> NetworkManager::SpawnMessage(const NetworkObject& object, ClientId receiver) const {
  std::vector<std::uint8_t> body;
  ByteWriter w(body);
  w.WriteU64(object.NetworkObjectId());
  w.WriteU64(object.OwnerClientId());
  std::uint8_t flags = 0;
  if (object.IsPlayerObject()) flags |= kPlayerObject;
  if (object.IsSceneObject()) flags |= kPlaced;
  if (object.DestroyWithScene()) flags |= kDestroyWithScene;
  w.WriteU8(flags);
  // Clients find a placed object in their own scene by its placement key, and build any other
  // object from its template path.
  w.WriteShortText(object.IsSceneObject() ? object.PlacementKey() : object.Template);
  w.WriteVector3(object.transform().Position());
  w.WriteQuaternion(object.transform().Rotation());
  w.WriteU16(static_cast<std::uint16_t>(object.Behaviours().size()));
  for (const NetworkBehaviour* b : object.Behaviours()) {
    w.WriteU16(static_cast<std::uint16_t>(b->Variables().size()));
    for (const NetworkVariableBase* v : b->Variables()) {
      // Each value is preceded by its length, filled in once the value is written. With the length
      // at offset 50 and a four-byte value, the size is 56 and 56 - 50 - 2 gives 4. A value the
      // receiver may not read has length 0, which ReadState skips.
      const std::size_t at = w.ReserveU16();
      if (v->CanClientRead(receiver)) v->WriteFull(w);
      w.PatchU16(at, static_cast<std::uint16_t>(w.Size() - at - 2));
    }
  }
  return body;
}

void NetworkManager::DespawnOnHost(NetworkObject& object, bool destroy) {
  // Changes made before the despawn arrive before it.
  FlushVariables();
  std::vector<std::uint8_t> body;
  ByteWriter w(body);
  w.WriteU64(object.NetworkObjectId());
  // Clients are told to destroy their copies whatever the destroy argument says; that argument
  // decides only the fate of the host's own object.
  w.WriteBool(true);
  SendToApproved(MessageKind::Despawn, body);
  // The object leaves the tables before DespawnLocally, so code reached from there no longer finds
  // it by its id.
  spawned_.erase(object.NetworkObjectId());
  if (object.IsPlayerObject()) {
    if (auto it = clients_.find(object.OwnerClientId()); it != clients_.end()) it->second.PlayerObject.Reset();
  }
  if (localPlayer_.Get() == &object) localPlayer_.Reset();
  object.DespawnLocally();
  if (destroy) GetWorld().Destroy(object.gameObject());
}

// Takes an object out of the session without destroying it here. On the host the clients are told
// as well, while a client only cleans up its own tables.
void NetworkManager::Forget(NetworkObject& object) {
  if (host_) {
    DespawnOnHost(object, false);
    return;
  }
  spawned_.erase(object.NetworkObjectId());
  if (localPlayer_.Get() == &object) localPlayer_.Reset();
  object.DespawnLocally();
}

void NetworkManager::ChangeOwnerOnHost(NetworkObject& object, ClientId owner) {
  // Changes made under the old owner reach the peers that could read them before it changes.
  FlushVariables();
  std::vector<std::uint8_t> body;
  ByteWriter w(body);
  w.WriteU64(object.NetworkObjectId());
  w.WriteU64(owner);
  SendToApproved(MessageKind::Ownership, body);
  // The owner is switched before the values are sent, because SendOwnerReadValues addresses the
  // current owner and tests that client's right to read. The Ownership message is already queued
  // ahead of them.
  object.SetOwner(owner);
  SendOwnerReadValues(object);
}

// A new owner has not been sent the owner-only values before, since they were left out of its
// spawn message and later changes. If the owner is now the host, no connection matches and nothing
// is sent.
void NetworkManager::SendOwnerReadValues(const NetworkObject& object) {
  const auto& behaviours = object.Behaviours();
  for (std::size_t b = 0; b < behaviours.size(); ++b) {
    const auto& variables = behaviours[b]->Variables();
    for (std::size_t v = 0; v < variables.size(); ++v) {
      if (variables[v]->ReadPermission() != NetworkVariableReadPermission::Owner) continue;
      SendWholeValue(object, static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(v), object.OwnerClientId());
    }
  }
}

// The whole value is encoded as an ordinary change, so the receiver applies it through
// ReceiveChange like any other. It also serves to overwrite a former owner's copy.
void NetworkManager::SendWholeValue(const NetworkObject& object, std::uint16_t behaviour, std::uint16_t variable,
                                    ClientId client) {
  const NetworkVariableBase& v = *object.Behaviours()[behaviour]->Variables()[variable];
  Connection* connection = ConnectionOf(client);
  if (!connection || !v.CanClientRead(client)) return;
  std::vector<std::uint8_t> whole;
  ByteWriter w(whole);
  v.WriteWholeAsDelta(w);
  Send(*connection, MessageKind::ValueChange, ChangeBody(object.NetworkObjectId(), behaviour, variable, whole));
}

void NetworkManager::ClientGone(ClientId client, bool report) {
  // Handlers run before the clean-up, while the client's entry and objects are still there. One of
  // them may shut the session down, which leaves nothing to do here.
  if (report) OnClientDisconnect.Invoke(client);
  if (!listening_) return;
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  // The player object goes first and is destroyed even if DontDestroyWithOwner is set. That flag
  // matters only for the client's other objects, which then pass to the host.
  if (NetworkObject* player = it->second.PlayerObject.Get(); player && player->IsSpawned()) {
    DespawnOnHost(*player, true);
  }
  for (NetworkObject* object : SpawnedObjects()) {
    if (object->OwnerClientId() != client) continue;
    if (object->DontDestroyWithOwner) {
      ChangeOwnerOnHost(*object, kServerClientId);
    } else {
      DespawnOnHost(*object, true);
    }
  }
  // The entry is erased last because DespawnOnHost still uses it to clear the player reference.
  clients_.erase(client);
}

// The sender is taken from the connection, never from the message. A call for an unknown object is
// well formed, so it gets its own warning and returns true; the bytes after the message id are the
// arguments.
bool NetworkManager::ReceiveCall(const Connection& from, ByteReader& r) {
  NetworkId id = 0;
  std::uint16_t behaviour = 0;
  std::uint32_t messageId = 0;
  if (!r.ReadU64(id) || !r.ReadU16(behaviour) || !r.ReadU32(messageId)) return false;
  NetworkObject* object = FindSpawned(id);
  if (!object || behaviour >= object->Behaviours().size()) {
    NetLog(LogLevel::Warning, "net.unknown-object",
                 "Dropped a remote call from client " + std::to_string(from.client) + " for unknown object " +
                     std::to_string(id));
    return true;
  }
  object->Behaviours()[behaviour]->ReceiveCall(messageId, r.Rest(), from.client, true);
  return true;
}

// Each dirty variable is encoded once, and the same bytes go to every receiver. The host sends
// them to the approved clients that may read the variable, a client only to the host. The dirty
// flag is cleared even if there is no connection to send to.
void NetworkManager::FlushVariables() {
  for (const auto& [id, ref] : spawned_) {
    NetworkObject* object = ref.Get();
    if (!object) continue;
    const auto& behaviours = object->Behaviours();
    for (std::size_t b = 0; b < behaviours.size(); ++b) {
      const auto& variables = behaviours[b]->Variables();
      for (std::size_t v = 0; v < variables.size(); ++v) {
        NetworkVariableBase* variable = variables[v];
        if (!variable->IsDirty()) continue;
        std::vector<std::uint8_t> delta;
        ByteWriter w(delta);
        variable->WriteDelta(w);
        variable->ResetDirty();
        if (host_) {
          ForwardChange(*object, static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(v), delta,
                        kServerClientId);
        } else if (!connections_.empty()) {
          Send(connections_.begin()->second, MessageKind::ValueChange,
               ChangeBody(id, static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(v), delta));
        }
      }
    }
  }
}

void NetworkManager::ForwardChange(const NetworkObject& object, std::uint16_t behaviour, std::uint16_t variable,
                                   std::span<const std::uint8_t> delta, ClientId except) {
  const NetworkVariableBase* v = object.Behaviours()[behaviour]->Variables()[variable];
  const std::vector<std::uint8_t> body = ChangeBody(object.NetworkObjectId(), behaviour, variable, delta);
  for (auto& [id, c] : connections_) {
    // Read permission is checked for each client, so an owner-only value reaches just its owner.
    // Changes made on the host pass kServerClientId, which excludes no remote client.
    if (c.approved && c.client != except && v->CanClientRead(c.client)) Send(c, MessageKind::ValueChange, body);
  }
}

// ---- client

bool NetworkManager::ReceiveApproved(ByteReader& r) {
  ClientId id = 0;
  std::int32_t buildIndex = 0;
  std::string sceneName;
  if (!r.ReadU64(id) || !r.ReadI32(buildIndex) || !r.ReadShortText(sceneName) || !r.AtEnd()) return false;
  localClientId_ = id;
  // Scenes are compared by name, and a client already in the host's scene loads nothing. Otherwise
  // the wait starts here, so the spawns that follow Approved are held until the scene is there.
  if (!sceneName.empty() && sceneName != GetWorld().ActiveScene().name) AwaitScene(sceneName);
  return true;
}

NetworkObject* NetworkManager::FindPlaced(const std::string& key) const {
  for (NetworkObject* object : GetWorld().FindObjectsOfType<NetworkObject>(true)) {
    // Spawned objects are passed over, so an object already tied to a network id is not matched a
    // second time.
    if (!object->IsSpawned() && !object->IsBeingDestroyed() && object->PlacementKey() == key) return object;
  }
  return nullptr;
}

bool NetworkManager::ReceiveSpawn(ByteReader& r) {
  NetworkId id = 0;
  ClientId owner = 0;
  std::uint8_t flags = 0;
  std::string key;
  Vector3 position;
  Quaternion rotation;
  if (!r.ReadU64(id) || !r.ReadU64(owner) || !r.ReadU8(flags) || !r.ReadShortText(key) ||
      !r.ReadVector3(position) || !r.ReadQuaternion(rotation)) {
    return false;
  }
  if (FindSpawned(id)) {
    NetLog(LogLevel::Warning, "net.spawn-twice", "Dropped a second spawn of network object " + std::to_string(id));
    return true;
  }
  const bool placed = flags & kPlaced;
  NetworkObject* object = nullptr;
  if (placed) {
    object = FindPlaced(key);
  } else if (GameObject* made = InstantiateTemplate(key, position, rotation)) {
    object = made->GetComponent<NetworkObject>();
    // An instance without a NetworkObject cannot join the session and is destroyed at once; the
    // spawn is then reported as having no counterpart.
    if (!object) GetWorld().Destroy(*made);
  }
  if (!object) {
    NetLog(LogLevel::Warning, "net.spawn-unknown",
                 "Network object " + std::to_string(id) + " has no counterpart here (\"" + key + "\")");
    return true;
  }
  // ReadState compares the message with the object's behaviours, so they have to be collected
  // first. The state is read before the object is spawned, which means OnNetworkSpawn already sees
  // the host's values.
  object->CollectBehaviours();
  if (!ReadState(*object, r)) {
    // A copy made for this message is removed again if its state does not parse, while a placed
    // object belongs to the scene and stays.
    if (!placed) GetWorld().Destroy(object->gameObject());
    return false;
  }
  object->SpawnLocally(*this, id, owner, flags & kPlayerObject, placed, flags & kDestroyWithScene);
  spawned_[id] = Ref<NetworkObject>(*object);
  if (object->IsPlayerObject() && owner == localClientId_) localPlayer_ = Ref<NetworkObject>(*object);
  std::vector<Ref<NetworkBehaviour>> behaviours(object->Behaviours().begin(), object->Behaviours().end());
  for (const auto& b : behaviours) {
    if (b && object->IsSpawned()) b->OnNetworkSpawn();
  }
  return true;
}

// Both peers must have the same layout: one differing count of behaviours or variables rejects the
// message. Each value must also use exactly the length announced for it, and length 0 leaves the
// local value as it is.
bool NetworkManager::ReadState(NetworkObject& object, ByteReader& r) {
  std::uint16_t behaviourCount = 0;
  if (!r.ReadU16(behaviourCount) || behaviourCount != object.Behaviours().size()) return false;
  for (NetworkBehaviour* b : object.Behaviours()) {
    std::uint16_t variableCount = 0;
    if (!r.ReadU16(variableCount) || variableCount != b->Variables().size()) return false;
    for (NetworkVariableBase* v : b->Variables()) {
      std::uint16_t length = 0;
      std::span<const std::uint8_t> bytes;
      if (!r.ReadU16(length) || !r.ReadBytes(length, bytes)) return false;
      if (length == 0) continue;
      ByteReader state(bytes);
      if (!v->ReadFull(state) || !state.AtEnd()) return false;
    }
  }
  return r.AtEnd();
}

bool NetworkManager::ReceiveDespawn(ByteReader& r) {
  NetworkId id = 0;
  bool destroy = false;
  if (!r.ReadU64(id) || !r.ReadBool(destroy) || !r.AtEnd()) return false;
  NetworkObject* object = FindSpawned(id);
  // An object can be unknown here because its spawn was dropped for lack of a counterpart, so this
  // is not an error.
  if (!object) return true;
  spawned_.erase(id);
  if (localPlayer_.Get() == object) localPlayer_.Reset();
  object->DespawnLocally();
  if (destroy) GetWorld().Destroy(object->gameObject());
  return true;
}

bool NetworkManager::ReceiveOwnership(ByteReader& r) {
  NetworkId id = 0;
  ClientId owner = 0;
  if (!r.ReadU64(id) || !r.ReadU64(owner) || !r.AtEnd()) return false;
  // Ownership of an object that was never spawned here is ignored for the same reason, and the
  // message still counts as handled.
  if (NetworkObject* object = FindSpawned(id)) object->SetOwner(owner);
  return true;
}

bool NetworkManager::ReceiveCallFromHost(ByteReader& r) {
  NetworkId id = 0;
  std::uint16_t behaviour = 0;
  std::uint32_t messageId = 0;
  if (!r.ReadU64(id) || !r.ReadU16(behaviour) || !r.ReadU32(messageId)) return false;
  NetworkObject* object = FindSpawned(id);
  if (!object || behaviour >= object->Behaviours().size()) {
    NetLog(LogLevel::Warning, "net.unknown-object", "Dropped a remote call for unknown object " + std::to_string(id));
    return true;
  }
  // The host's id is passed as the sender, and the final argument is false where ReceiveCall on
  // the host passes true.
  object->Behaviours()[behaviour]->ReceiveCall(messageId, r.Rest(), kServerClientId, false);
  return true;
}

// Returns null if the address is cut short or points at nothing. The object argument may be set
// even then, so callers use it only after a result that is not null. On success the reader stands
// at the first byte of the change.
NetworkVariableBase* NetworkManager::FindVariable(ByteReader& r, NetworkObject*& object, std::uint16_t& behaviour,
                                                  std::uint16_t& variable) const {
  NetworkId id = 0;
  if (!r.ReadU64(id) || !r.ReadU16(behaviour) || !r.ReadU16(variable)) return nullptr;
  object = FindSpawned(id);
  if (!object || behaviour >= object->Behaviours().size() ||
      variable >= object->Behaviours()[behaviour]->Variables().size()) {
    return nullptr;
  }
  return object->Behaviours()[behaviour]->Variables()[variable];
}

bool NetworkManager::ReceiveChange(ByteReader& r, ClientId sender) {
  NetworkObject* object = nullptr;
  std::uint16_t behaviour = 0;
  std::uint16_t variable = 0;
  NetworkVariableBase* v = FindVariable(r, object, behaviour, variable);
  if (!v) return false;
  // Only the host tests write permission; a client applies whatever the host sends.
  if (host_ && !v->CanClientWrite(sender)) {
    if (object->JustHandedOverFrom(sender)) {
      // Sent before the former owner heard of the hand-over: its copy is put back to the host's.
      SendWholeValue(*object, behaviour, variable, sender);
      return true;
    }
    NetLog(LogLevel::Error, "net.write-refused",
                 "Dropped a change of a replicated value from client " + std::to_string(sender) +
                     ", which may not write it");
    return true;
  }
  // The bytes are kept aside because d consumes its own view of them. They are forwarded
  // unchanged, and only after the host has applied the change in full, to every permitted reader
  // but the sender.
  const std::span<const std::uint8_t> delta = r.Rest();
  ByteReader d(delta);
  if (!v->ReadDelta(d) || !d.AtEnd()) return false;
  if (host_) ForwardChange(*object, behaviour, variable, delta, sender);
  return true;
}

bool NetworkManager::LoadScene(std::string_view sceneName) {
  if (!host_) {
    Log::Error("Only the host loads scenes for every peer", gameObject().Name());
    return false;
  }
  std::vector<std::uint8_t> body;
  ByteWriter(body).WriteShortText(sceneName);
  // The request is queued before the host loads the scene itself. Spawns for the new scene's
  // placed objects are queued later and so reach clients that are already waiting for it.
  SendToApproved(MessageKind::SceneLoad, body);
  GetWorld().LoadScene(sceneName);
  return true;
}

bool NetworkManager::ReceiveSceneLoad(ByteReader& r) {
  std::string sceneName;
  if (!r.ReadShortText(sceneName) || !r.AtEnd()) return false;
  AwaitScene(sceneName);
  return true;
}

void NetworkManager::AwaitScene(const std::string& sceneName) {
  // Set before LoadScene, because SceneArrived ignores a client that is not waiting, and a load
  // that finished within the call would otherwise go unnoticed.
  awaitingScene_ = true;
  sceneRequestFrame_ = GetWorld().GetClock().frameCount;
  GetWorld().LoadScene(sceneName);
}

// Runs for each scene load in the world, and from Receive when a client's wait runs out. The host
// spawns the placed objects it finds; a client reacts only if it was waiting.
void NetworkManager::SceneArrived() {
  if (!listening_) return;
  if (host_) {
    AdoptPlacedObjects();
    OnClientSceneLoaded.Invoke(kServerClientId);
    return;
  }
  if (!awaitingScene_) return;
  // Cleared before the replay, which would otherwise put every message straight back. A replayed
  // SceneLoad may set it again.
  awaitingScene_ = false;
  if (!connections_.empty()) Send(connections_.begin()->second, MessageKind::SceneLoaded, {});
  ReplayDeferred();
  if (listening_) OnClientSceneLoaded.Invoke(localClientId_);
}

void NetworkManager::ReplayDeferred() {
  // The queue is moved out because handling a message may start a new wait, which refills
  // deferred_. If the third of five messages is a SceneLoad, the fourth and fifth go back and wait
  // for that scene.
  auto pending = std::move(deferred_);
  deferred_.clear();
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (!listening_) return;
    if (awaitingScene_) {
      // Another scene change came in the meantime: the rest waits for that one.
      deferred_.insert(deferred_.end(), std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(i)),
                       std::make_move_iterator(pending.end()));
      return;
    }
    ByteReader r(pending[i].second);
    if (!HandleOnClient(pending[i].first, r) && !connections_.empty()) {
      Dropped(connections_.begin()->second, pending[i].first, "it is malformed or not expected here");
    }
  }
}

void NetworkManager::LostHost() {
  const ClientId self = localClientId_;
  // Handlers run while the client id and the objects still exist. If one of them calls Shutdown,
  // the clean-up is already done; otherwise it follows here without a flush, as there is no host
  // left to receive anything.
  OnClientDisconnect.Invoke(self);
  if (!listening_) return;
  DespawnEverything();
  if (transport_) transport_->Close();
  Reset();
}

}  // namespace platform
