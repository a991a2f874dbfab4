// The small types remote calls are declared and addressed with.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/net/net_message.h"

namespace platform {

// Who may make a server call: any client, or only the owner of the call's object.
enum class RpcRequire { Everyone, Owner };

// Give a server call's method this as its last parameter to learn who sent it; it is not on the wire.
struct ServerRpcParams {
  ClientId SenderClientId = kServerClientId;
};

// The receivers of a client call: every client (the host included), or a list of client ids.
class RpcTargets {
 public:
  static RpcTargets All() { return RpcTargets(); }
  static RpcTargets Only(std::vector<ClientId> clients) { return RpcTargets(std::move(clients)); }

  // Named in the list (not merely covered by "all").
  bool Lists(ClientId client) const {
    return clients_ && std::find(clients_->begin(), clients_->end(), client) != clients_->end();
  }
  bool Includes(ClientId client) const {
    return !clients_ || std::find(clients_->begin(), clients_->end(), client) != clients_->end();
  }

 private:
  RpcTargets() = default;
  explicit RpcTargets(std::vector<ClientId> clients) : clients_(std::move(clients)) {}
  std::optional<std::vector<ClientId>> clients_;
};

}  // namespace platform
