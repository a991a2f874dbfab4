// Runs one peer's network session: host (server plus local client), client, or the single-player
// host without any transport. A scene may hold several managers; the one last started is the
// active one (Singleton). The world's NetSystem calls Receive at the start of each frame and
// SendPending at its end, so changes go out batched once per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/net/net_message.h"
#include "platform/net/packet_writer.h"
#include "platform/net/rpc_types.h"
#include "platform/net/transport.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

namespace platform {

class ByteReader;
class ByteWriter;
class GameObject;
class NetworkBehaviour;
class NetworkObject;
class NetworkVariableBase;
class World;

struct ConnectionApprovalRequest {
  ClientId ClientNetworkId = 0;
  std::vector<std::uint8_t> Payload;
};

struct ConnectionApprovalResponse {
  bool Approved = false;
  bool CreatePlayerObject = false;
  std::string PlayerTemplate;  // empty: the manager's PlayerTemplate
  std::optional<Vector3> Position;
  std::optional<Quaternion> Rotation;
};

struct NetworkClient {
  ClientId Id = 0;
  Ref<NetworkObject> PlayerObject;
};

class NetworkManager : public Behaviour {
 public:
  NetworkManager();
  ~NetworkManager() override;

  // Settings.
  std::string PlayerTemplate;
  bool ConnectionApproval = false;
  std::vector<std::uint8_t> ConnectionData;  // the payload StartClient sends, and the host's own
  std::function<void(const ConnectionApprovalRequest&, ConnectionApprovalResponse&)> ConnectionApprovalCallback;
  void SetTransport(std::unique_ptr<Transport> transport);
  Transport* GetTransport() const { return transport_.get(); }
  // Builds copies of a template in code instead of from content (generated objects, tests).
  using TemplateFactory = std::function<GameObject*(World&)>;
  void RegisterTemplate(std::string resourcePath, TemplateFactory factory);

  // The current world's active manager, or none.
  static NetworkManager* Singleton();

  bool StartHost();
  bool StartClient();
  // Sends what is queued, closes the connections and despawns everything on this peer.
  void Shutdown();
  // Host: loads a scene on every peer. Its placed objects are paired again once each peer has it;
  // each client reports when it has loaded it (OnClientSceneLoaded on the host).
  bool LoadScene(std::string_view sceneName);
  // Host: closes a client's connection on purpose. It is not reported to OnClientDisconnect here.
  void DisconnectClient(ClientId client);

  bool IsHost() const { return host_; }
  bool IsServer() const { return host_; }
  bool IsClient() const { return listening_; }
  bool IsListening() const { return listening_; }
  bool IsConnectedClient() const { return host_ || synchronised_; }
  bool ShutdownInProgress() const { return closing_; }
  ClientId LocalClientId() const { return localClientId_; }
  std::vector<ClientId> ConnectedClientsIds() const;
  // Host only: every connected client and its player object.
  const std::map<ClientId, NetworkClient>& ConnectedClients() const { return clients_; }
  NetworkObject* LocalPlayerObject() const;
  NetworkObject* FindSpawned(NetworkId id) const;
  std::vector<NetworkObject*> SpawnedObjects() const;

  // Host: server started (after the host's own approval). Client: the host approved this peer
  // and every existing object has arrived. Both receive the client id.
  Event<> OnServerStarted;
  Event<ClientId> OnClientConnected;
  Event<ClientId> OnClientDisconnect;
  // A peer finished loading the scene the host asked for (on the host: each client, and itself).
  Event<ClientId> OnClientSceneLoaded;

  void Awake() override;
  void OnDestroy() override;

  // Called by the world's NetSystem.
  void Receive();
  void SendPending();

  // Framework side: network objects and behaviours call these.
  GameObject* InstantiateTemplate(const std::string& resourcePath, std::optional<Vector3> position,
                                  std::optional<Quaternion> rotation);
  void SpawnOnHost(NetworkObject& object, ClientId owner, bool playerObject, bool placed, bool destroyWithScene);
  void DespawnOnHost(NetworkObject& object, bool destroy);
  void ChangeOwnerOnHost(NetworkObject& object, ClientId owner);
  void Forget(NetworkObject& object);
  void SendCallToServer(const NetworkBehaviour& behaviour, std::uint32_t messageId, std::span<const std::uint8_t> args);
  // A network transform's pose: from the host to every client but `except`, from an owner to the host.
  void SendPose(const NetworkBehaviour& behaviour, Vector3 position, Quaternion rotation, bool teleport,
                ClientId except);
  void SendCallToClients(const NetworkBehaviour& behaviour, std::uint32_t messageId, const RpcTargets& targets,
                         std::span<const std::uint8_t> args);

 private:
  struct Connection {
    ConnectionId id = 0;
    ClientId client = 0;
    bool approved = false;
    // While its approval runs: calls addressed to it wait until its objects have been sent.
    bool approving = false;
    std::vector<std::vector<std::uint8_t>> heldCalls;
    std::unique_ptr<PacketWriter> reliable;
  };

  void Activate();
  void Reset();
  Connection& AddConnection(ConnectionId id);
  Connection* ConnectionOf(ClientId client);
  void Send(Connection& connection, MessageKind kind, const std::vector<std::uint8_t>& body);
  void SendToApproved(MessageKind kind, const std::vector<std::uint8_t>& body, ClientId except = kServerClientId);
  void FlushConnections();
  void SendUnreliable(Connection& connection, MessageKind kind, std::span<const std::uint8_t> body);
  bool ReceivePose(ByteReader& r, ClientId sender);

  void HandleEvent(TransportEvent& event);
  void HandlePacket(Connection& connection, NetChannel channel, std::span<const std::uint8_t> packet);
  bool HandleOnHost(Connection& connection, MessageKind kind, ByteReader& r);
  bool HandleOnClient(MessageKind kind, ByteReader& r);
  void Dropped(const Connection& connection, MessageKind kind, const char* why);

  // Host.
  void AdoptPlacedObjects();
  void Approve(Connection& connection, std::span<const std::uint8_t> payload);
  ConnectionApprovalResponse RunApproval(ClientId client, std::span<const std::uint8_t> payload);
  void CreatePlayerObject(ClientId client, const ConnectionApprovalResponse& response);
  void ClientGone(ClientId client, bool report);
  // Values only the owner reads, sent whole to a new owner that could not read them before.
  void SendOwnerReadValues(const NetworkObject& object);
  // One value's or list's whole state, as a change, to one client that may read it.
  void SendWholeValue(const NetworkObject& object, std::uint16_t behaviour, std::uint16_t variable, ClientId client);
  std::vector<std::uint8_t> SpawnMessage(const NetworkObject& object, ClientId receiver) const;
  void FlushVariables();
  bool ReceiveCall(const Connection& from, ByteReader& r);
  bool ReceiveOwnerChange(const Connection& from, ByteReader& r);
  void ForwardChange(const NetworkObject& object, std::uint16_t behaviour, std::uint16_t variable,
                     std::span<const std::uint8_t> delta, ClientId except);

  // Client.
  bool ReceiveApproved(ByteReader& r);
  bool ReceiveSpawn(ByteReader& r);
  NetworkObject* FindPlaced(const std::string& key) const;
  bool ReadState(NetworkObject& object, ByteReader& r);
  bool ReceiveDespawn(ByteReader& r);
  bool ReceiveOwnership(ByteReader& r);
  bool ReceiveCallFromHost(ByteReader& r);
  bool ReceiveChange(ByteReader& r, ClientId sender);
  void LostHost();
  bool ReceiveSceneLoad(ByteReader& r);
  // Messages after a scene change wait until this peer has the scene.
  void AwaitScene(const std::string& sceneName);
  void SceneArrived();
  void ReplayDeferred();

  void DespawnEverything();
  NetworkVariableBase* FindVariable(ByteReader& r, NetworkObject*& object, std::uint16_t& behaviour,
                                    std::uint16_t& variable) const;

  std::unique_ptr<Transport> transport_;
  std::map<std::string, TemplateFactory> factories_;
  std::map<ConnectionId, Connection> connections_;
  std::map<ClientId, NetworkClient> clients_;
  std::map<NetworkId, Ref<NetworkObject>> spawned_;
  Ref<NetworkObject> localPlayer_;
  ClientId localClientId_ = 0;
  ClientId nextClientId_ = 1;
  NetworkId nextNetworkId_ = 1;
  bool host_ = false;
  bool listening_ = false;
  bool synchronised_ = false;
  bool closing_ = false;
  double closingDeadline_ = 0;
  Subscription sceneSubscription_ = 0;
  bool awaitingScene_ = false;
  std::int64_t sceneRequestFrame_ = 0;
  std::vector<std::pair<MessageKind, std::vector<std::uint8_t>>> deferred_;
};

}  // namespace platform
