// Block building with the building hammer. Only the scene's instance, the ghost flag the weapon rig
// reads and the build call it makes exist so far.
#pragma once

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class Building : public platform::NetworkBehaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<Building>> instance;

  // The ghost is shown, so a hammer hit may place a block.
  bool canbuild = false;

  // Places the selected block; zero vectors stand for the ghost's own pose. Blocks come with building.
  void Build(platform::Vector3, platform::Vector3) {}

  void Awake() override { instance = this; }
};
