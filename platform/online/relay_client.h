// The lobby service's relay allocations: a host's allocation and its join code, a client's join.
#pragma once

#include <memory>
#include <string>

#include "platform/online/lobby_records.h"
#include "platform/online/service_connection.h"

namespace platform {

class RelayClient {
 public:
  explicit RelayClient(std::shared_ptr<ServiceConnection> connection) : connection_(std::move(connection)) {}

  // A host's allocation for up to `maxConnections` clients; it must be bound at the relay within 60 s.
  AsyncOp<ServiceResult<RelayAllocation>> CreateAllocation(int maxConnections);
  // The same code on every call; only the allocation's creator may ask.
  AsyncOp<ServiceResult<std::string>> GetJoinCode(std::string allocationId);
  // A client's allocation attached to the host's, with the host's connection data.
  AsyncOp<ServiceResult<RelayAllocation>> JoinAllocation(std::string joinCode);

 private:
  std::shared_ptr<ServiceConnection> connection_;
};

}  // namespace platform
