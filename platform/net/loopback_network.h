// The in-memory "network" that loopback transports of one process meet on, by address.
#pragma once

#include <map>
#include <string>

namespace platform {

class LoopbackTransport;

class LoopbackNetwork {
 public:
  LoopbackTransport* FindServer(const std::string& address) const;
  bool AddServer(const std::string& address, LoopbackTransport& server);
  void RemoveServer(const LoopbackTransport& server);

 private:
  std::map<std::string, LoopbackTransport*> servers_;
};

}  // namespace platform
