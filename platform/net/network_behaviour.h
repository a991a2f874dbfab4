// Game behaviour on a network object: network state queries, spawn and ownership callbacks,
// remote calls and replicated values.
//
// Remote calls are registered once, in the constructor, by the 32-bit message id the wire names
// them with, and sent by that id; arguments are serialised in order:
//   RegisterServerRpc(0x1234, &Networking::SpawnItem_ServerRpc);             // any client
//   RegisterServerRpc(0x1235, &Player::Move_ServerRpc, RpcRequire::Owner);   // owner only
//   RegisterClientRpc(0x5678, &Player::Died_ClientRpc);
//   SendServerRpc(0x1234, position, index);
//   SendClientRpc(0x5678, RpcTargets::All(), killer);
// A server call's method may end with a ServerRpcParams parameter, filled with the sender's id.
#pragma once

#include <cstdint>
#include <functional>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/base/log.h"
#include "platform/net/net_codec.h"
#include "platform/net/rpc_types.h"
#include "platform/object/behaviour.h"

namespace platform {

class NetworkManager;
class NetworkObject;
class NetworkVariableBase;

class NetworkBehaviour : public Behaviour {
 public:
  // These hold only while the object is network-spawned.
  bool IsSpawned() const;
  bool IsHost() const;
  bool IsServer() const;
  bool IsClient() const;
  bool IsOwner() const;
  bool IsOwnedByServer() const;
  ClientId OwnerClientId() const;
  NetworkId NetworkObjectId() const;
  NetworkObject* GetNetworkObject() const;
  NetworkManager* GetNetworkManager() const;

  virtual void OnNetworkSpawn() {}
  virtual void OnNetworkDespawn() {}
  virtual void OnGainedOwnership() {}
  virtual void OnLostOwnership() {}

  // Framework side.
  void AddVariable(NetworkVariableBase& variable) { variables_.push_back(&variable); }
  const std::vector<NetworkVariableBase*>& Variables() const { return variables_; }
  std::uint16_t BehaviourIndex() const { return index_; }
  // Runs a call that arrived; false when the id is unknown here, the call goes the other way,
  // or the arguments do not decode exactly.
  bool ReceiveCall(std::uint32_t messageId, std::span<const std::uint8_t> args, ClientId sender, bool asServer);

 protected:
  template <class B, class... A>
  void RegisterServerRpc(std::uint32_t messageId, void (B::*method)(A...), RpcRequire require = RpcRequire::Everyone) {
    Register<B, A...>(messageId, method, true, require);
  }
  template <class B, class... A>
  void RegisterClientRpc(std::uint32_t messageId, void (B::*method)(A...)) {
    Register<B, A...>(messageId, method, false, RpcRequire::Everyone);
  }

  template <class... A>
  void SendServerRpc(std::uint32_t messageId, const A&... args) {
    std::vector<std::uint8_t> bytes;
    if (const RpcEntry* entry = Encode(messageId, true, Signature<WireType<A>...>(), bytes, args...)) {
      DispatchServerCall(messageId, *entry, std::move(bytes));
    }
  }
  template <class... A>
  void SendClientRpc(std::uint32_t messageId, const RpcTargets& targets, const A&... args) {
    std::vector<std::uint8_t> bytes;
    if (const RpcEntry* entry = Encode(messageId, false, Signature<WireType<A>...>(), bytes, args...)) {
      DispatchClientCall(messageId, *entry, targets, std::move(bytes));
    }
  }

 private:
  friend class NetworkObject;

  struct RpcEntry {
    bool server = true;
    RpcRequire require = RpcRequire::Everyone;
    std::vector<std::type_index> signature;
    std::function<bool(NetworkBehaviour&, ByteReader&, ClientId)> invoke;
  };

  template <class... T>
  static std::vector<std::type_index> Signature() {
    std::vector<std::type_index> types;
    (AddType<T>(types), ...);
    return types;
  }
  template <class T>
  static void AddType(std::vector<std::type_index>& types) {
    if constexpr (!std::is_same_v<T, ServerRpcParams>) types.emplace_back(typeid(T));
  }

  template <class T>
  static bool DecodeArgument(ByteReader& r, T& value, ClientId sender) {
    if constexpr (std::is_same_v<T, ServerRpcParams>) {
      value.SenderClientId = sender;
      return true;
    } else {
      return NetCodec<T>::Decode(r, value);
    }
  }

  template <class B, class... A>
  void Register(std::uint32_t messageId, void (B::*method)(A...), bool server, RpcRequire require) {
    static_assert(std::is_base_of_v<NetworkBehaviour, B>);
    RpcEntry entry;
    entry.server = server;
    entry.require = require;
    entry.signature = Signature<std::remove_cvref_t<A>...>();
    entry.invoke = [method](NetworkBehaviour& self, ByteReader& r, ClientId sender) {
      std::tuple<std::remove_cvref_t<A>...> args;
      bool ok = true;
      std::apply([&](auto&... a) { ((ok = ok && DecodeArgument(r, a, sender)), ...); }, args);
      if (!ok || !r.AtEnd()) return false;
      std::apply([&](auto&... a) { (static_cast<B&>(self).*method)(a...); }, args);
      return true;
    };
    if (!rpcs_.emplace(messageId, std::move(entry)).second) {
      Log::Error("Remote call " + std::to_string(messageId) + " is registered twice", Name());
    }
  }

  template <class... A>
  const RpcEntry* Encode(std::uint32_t messageId, bool server, const std::vector<std::type_index>& signature,
                         std::vector<std::uint8_t>& bytes, const A&... args) {
    const RpcEntry* entry = FindCall(messageId, server, signature);
    if (!entry) return nullptr;
    ByteWriter w(bytes);
    (NetCodec<WireType<A>>::Encode(w, static_cast<const WireType<A>&>(WireType<A>(args))), ...);
    return entry;
  }

  // The registered call, or none with an error line when it is unknown, of the other direction,
  // or registered with other argument types.
  const RpcEntry* FindCall(std::uint32_t messageId, bool server, const std::vector<std::type_index>& signature) const;
  void DispatchServerCall(std::uint32_t messageId, const RpcEntry& entry, std::vector<std::uint8_t>&& args);
  void DispatchClientCall(std::uint32_t messageId, const RpcEntry& entry, const RpcTargets& targets,
                          std::vector<std::uint8_t>&& args);

  std::unordered_map<std::uint32_t, RpcEntry> rpcs_;
  std::vector<NetworkVariableBase*> variables_;
  NetworkObject* object_ = nullptr;  // set while spawned
  std::uint16_t index_ = 0;          // place among the object's network behaviours
};

}  // namespace platform
