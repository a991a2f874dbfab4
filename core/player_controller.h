// The local player's controller. Only what the level-of-detail regions read exists so far.
#pragma once

#include "combat/vehicle.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class PlayerController : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<PlayerController>> instance;

  // The vehicle the local player drives; none on foot.
  platform::Ref<Vehicle> vehicleIn;
};
