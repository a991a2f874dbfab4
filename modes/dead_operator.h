// The part of a siege operator's body that shows its helmet, as the operator wore it when he died.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"

class DeadOperator : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> Helmet;

  void SetHelmet(bool enabled) { platform::SetActive(Helmet, enabled); }
};
