// Marks what an AI soldier may aim at: a player's avatar, another soldier, the siege supply crate.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

class AiTarget : public platform::Behaviour {
 public:
  // Every target on this peer, in the order they were created.
  static inline platform::PeerLocal<std::vector<platform::Ref<AiTarget>>> All;

  // The object is a player's avatar and carries a NetworkPlayer.
  bool IsPlayer = false;
  // Where to aim; none aims 0.4 m above the object's position.
  platform::Ref<platform::Transform> TargetPoint;

  platform::Vector3 GetPoint() const;

  void Awake() override;
  void OnDestroy() override;
};
