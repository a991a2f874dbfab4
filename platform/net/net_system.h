// The world's networking service: it knows the world's network managers and which is active, and
// gives them their two points in the frame: receive before anything runs, send after LateUpdate.
#pragma once

#include <vector>

#include "platform/object/ref.h"
#include "platform/object/world_system.h"

namespace platform {

class NetworkManager;

class NetSystem : public WorldSystem {
 public:
  using WorldSystem::WorldSystem;

  int Order() const override { return -100; }
  void FrameBegin() override;
  void FrameEnd() override;

  void Add(NetworkManager& manager);
  void Remove(NetworkManager& manager);
  void SetActive(NetworkManager& manager) { active_ = Ref<NetworkManager>(manager); }
  // The manager last started, else the first one made.
  NetworkManager* Active() const;

 private:
  std::vector<Ref<NetworkManager>> managers_;
  Ref<NetworkManager> active_;
};

}  // namespace platform
