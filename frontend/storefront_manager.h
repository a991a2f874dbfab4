// The store-front hooks of the lobby code. There is no store front: the object removes itself and the
// lobby hooks do nothing.
#pragma once

#include "platform/object/behaviour.h"

class StorefrontManager : public platform::Behaviour {
 public:
  static void OnLobbyJoined() {}
  static void OnLobbyLeft() {}

  void Awake() override;
};
