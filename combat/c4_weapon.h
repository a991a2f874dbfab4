// The C4's first-person model: every shot with the C4 in hands sets off this peer's own charges.
#pragma once

#include "platform/object/behaviour.h"

class C4weapon : public platform::Behaviour {
 public:
  void Awake() override;

  // Asks the host to blow up every C4 charge this peer owns.
  static void DetonateOwnCharges(platform::World& world);
};
