// A stand-in for the soldiers' controllers on the AI test scene: on the host it arms its soldier with
// the first weapon, walks it toward the local player's avatar until it is in
// range, turns it to him and fires while it sees him.
#pragma once

#include "modes/ai_base.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

class AiTestDriver : public platform::Behaviour {
 public:
  platform::Ref<AiBase> Soldier;
  // Of the weapon's attack range, how close the soldier walks before it stops to shoot.
  float ApproachFraction = 0.6f;

  void Start() override;
  void Update() override;
};
