// A supply crate of Siege. Only the defended crate exists so far.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class SiegeSupply : public platform::Behaviour {
 public:
  // The crate the players defend; none until the host has chosen it.
  static inline platform::PeerLocal<platform::Ref<SiegeSupply>> MainSupplies;
};
