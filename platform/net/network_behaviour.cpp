/*
 * Answers network state queries from the object this behaviour is spawned on, and routes remote
 * calls between peers. An outgoing call is looked up with FindCall, encoded, and then dispatched
 * either to the manager or straight to the local method. An arriving call enters through
 * ReceiveCall, which checks direction and ownership before decoding. Local and remote calls both
 * go through the entry's invoke function, so they decode the same bytes.
 */
#include "platform/net/network_behaviour.h"

#include "platform/net/net_log.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/game_object.h"

namespace platform {

// Requiring a manager here lets the three role queries below dereference it without a check of
// their own.
bool NetworkBehaviour::IsSpawned() const { return object_ && object_->IsSpawned() && object_->GetNetworkManager(); }
bool NetworkBehaviour::IsHost() const { return IsSpawned() && object_->GetNetworkManager()->IsHost(); }
bool NetworkBehaviour::IsServer() const { return IsSpawned() && object_->GetNetworkManager()->IsServer(); }
bool NetworkBehaviour::IsClient() const { return IsSpawned() && object_->GetNetworkManager()->IsClient(); }
bool NetworkBehaviour::IsOwner() const { return object_ && object_->IsOwner(); }
// Without an object the server counts as owner, which agrees with OwnerClientId returning
// kServerClientId.
bool NetworkBehaviour::IsOwnedByServer() const { return !object_ || object_->IsOwnedByServer(); }
ClientId NetworkBehaviour::OwnerClientId() const { return object_ ? object_->OwnerClientId() : kServerClientId; }
NetworkId NetworkBehaviour::NetworkObjectId() const { return object_ ? object_->NetworkObjectId() : 0; }

NetworkObject* NetworkBehaviour::GetNetworkObject() const {
  // Before spawning object_ is null, so the object is searched for among the parents.
  return object_ ? object_ : GetComponentInParent<NetworkObject>();
}

NetworkManager* NetworkBehaviour::GetNetworkManager() const {
  if (object_ && object_->GetNetworkManager()) return object_->GetNetworkManager();
  return NetworkManager::Singleton();
}

const NetworkBehaviour::RpcEntry* NetworkBehaviour::FindCall(std::uint32_t messageId, bool server,
                                                             const std::vector<std::type_index>& signature) const {
  const std::string call = "Remote call " + std::to_string(messageId);
  auto it = rpcs_.find(messageId);
  if (it == rpcs_.end()) {
    Log::Error(call + " is not registered on " + gameObject().Name(), gameObject().Name());
    return nullptr;
  }
  if (it->second.server != server) {
    Log::Error(call + " is a " + (server ? "client" : "server") + " call and cannot be sent the other way",
               gameObject().Name());
    return nullptr;
  }
  // Types must match exactly, as nothing is converted: sending an int to a method registered with
  // a float is refused here. ServerRpcParams is in neither signature because the receiver fills it
  // in.
  if (it->second.signature != signature) {
    Log::Error(call + " was sent with other argument types than it is registered with", gameObject().Name());
    return nullptr;
  }
  return &it->second;
}

void NetworkBehaviour::DispatchServerCall(std::uint32_t messageId, const RpcEntry& entry,
                                          std::vector<std::uint8_t>&& args) {
  const std::string call = "Server call " + std::to_string(messageId) + " on " + gameObject().Name();
  if (!IsSpawned()) {
    NetLog(LogLevel::Warning, "net.call-unspawned", call + " was not sent: the object is not spawned");
    return;
  }
  // This spares a pointless send; the host repeats the ownership check in ReceiveCall, using the
  // sender's id.
  if (entry.require == RpcRequire::Owner && !IsOwner()) {
    NetLog(LogLevel::Warning, "net.call-not-owner", call + " was not sent: this peer does not own the object");
    return;
  }
  NetworkManager* manager = GetNetworkManager();
  // On the server the call runs at once, before this function returns, with the local client as
  // sender.
  if (manager->IsServer()) {
    ByteReader r(args);
    entry.invoke(*this, r, manager->LocalClientId());
    return;
  }
  manager->SendCallToServer(*this, messageId, args);
}

void NetworkBehaviour::DispatchClientCall(std::uint32_t messageId, const RpcEntry& entry, const RpcTargets& targets,
                                          std::vector<std::uint8_t>&& args) {
  const std::string call = "Client call " + std::to_string(messageId) + " on " + gameObject().Name();
  if (!IsSpawned()) {
    NetLog(LogLevel::Warning, "net.call-unspawned", call + " was not sent: the object is not spawned");
    return;
  }
  if (!IsServer()) {
    NetLog(LogLevel::Error, "net.client-call-from-client", call + " was not sent: only the host sends client calls");
    return;
  }
  NetworkManager* manager = GetNetworkManager();
  // Sending comes before the local run, so calls made by the local method are handed to the
  // manager after this one.
  manager->SendCallToClients(*this, messageId, targets, args);
  if (targets.Includes(manager->LocalClientId())) {
    ByteReader r(args);
    entry.invoke(*this, r, kServerClientId);
  }
}

bool NetworkBehaviour::ReceiveCall(std::uint32_t messageId, std::span<const std::uint8_t> args, ClientId sender,
                                   bool asServer) {
  const std::string call = "remote call " + std::to_string(messageId) + " on " + gameObject().Name() +
                           " from client " + std::to_string(sender);
  auto it = rpcs_.find(messageId);
  // A known id arriving in the wrong direction is treated like an unknown one.
  if (it == rpcs_.end() || it->second.server != asServer) {
    NetLog(LogLevel::Warning, "net.unknown-call", "Dropped unknown " + call);
    return false;
  }
  // With an object owned by client 3, an owner-only call from client 5 stops here before its
  // arguments are read. Client calls skip this test.
  if (asServer && it->second.require == RpcRequire::Owner && OwnerClientId() != sender) {
    NetLog(LogLevel::Error, "net.not-owner", "Dropped owner-only " + call + ": it does not own the object");
    return false;
  }
  ByteReader r(args);
  // All arguments are decoded before the method runs, and leftover bytes count as failure, so a
  // malformed call never reaches the method.
  if (!it->second.invoke(*this, r, sender)) {
    NetLog(LogLevel::Warning, "net.bad-arguments", "Dropped " + call + ": its arguments do not decode");
    return false;
  }
  return true;
}

}  // namespace platform
