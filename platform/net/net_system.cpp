/*
 * Passes the frame's receive and send points on to the registered managers through references that
 * may have become empty.
 */
#include "platform/net/net_system.h"

#include "platform/net/network_manager.h"

namespace platform {

void NetSystem::FrameBegin() {
  // Iterating over a copy keeps the loop valid if Receive adds or removes a manager.
  const auto managers = managers_;
  for (const auto& m : managers) {
    if (m) m->Receive();
  }
}

void NetSystem::FrameEnd() {
  const auto managers = managers_;
  for (const auto& m : managers) {
    if (m) m->SendPending();
  }
}

void NetSystem::Add(NetworkManager& manager) { managers_.emplace_back(manager); }

void NetSystem::Remove(NetworkManager& manager) {
  // Empty references are swept out along with the given manager.
  std::erase_if(managers_, [&](const Ref<NetworkManager>& m) { return !m || m.Get() == &manager; });
  if (active_.Get() == &manager) active_.Reset();
}

NetworkManager* NetSystem::Active() const {
  if (NetworkManager* active = active_.Get()) return active;
  for (const auto& m : managers_) {
    if (m) return m.Get();
  }
  return nullptr;
}

}  // namespace platform
