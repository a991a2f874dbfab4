// The physics body left where a human character died. It keeps no health; hits on it only show.
// So far the body only takes the hit that killed the character it replaces; the reaction to hits
// (blood, head parts, hands, the hit sound and the removal timer) comes with the gore setting.
#pragma once

#include "combat/damage_data.h"
#include "platform/object/behaviour.h"

class HumanRagdoll : public platform::Behaviour {
 public:
  // The body's reaction to one hit.
  void onDamaged(const DamageData&) {}
};
