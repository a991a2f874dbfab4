// The body shared by every AI soldier. Only the list of live agents and their eye point, which the
// player's aim assist reads, exist so far.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class AiBase : public platform::NetworkBehaviour {
 public:
  // Every live agent, in the order they were created.
  static inline platform::PeerLocal<std::vector<platform::Ref<AiBase>>> AllAis;

  // The eye point: 1.5 m above the agent's position.
  platform::Vector3 GetRaySource() const;

  void Awake() override;
  void OnDestroy() override;
};
