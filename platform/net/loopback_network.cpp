/*
 * Keeps one server for each address without owning it: adding to a taken address fails and leaves
 * the first in place, while removal goes by identity and drops every address of that server.
 */
#include "platform/net/loopback_network.h"

namespace platform {

LoopbackTransport* LoopbackNetwork::FindServer(const std::string& address) const {
  auto it = servers_.find(address);
  return it == servers_.end() ? nullptr : it->second;
}

bool LoopbackNetwork::AddServer(const std::string& address, LoopbackTransport& server) {
  return servers_.emplace(address, &server).second;
}

void LoopbackNetwork::RemoveServer(const LoopbackTransport& server) {
  std::erase_if(servers_, [&](const auto& entry) { return entry.second == &server; });
}

}  // namespace platform
