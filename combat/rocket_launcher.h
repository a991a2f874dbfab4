// The rocket launcher's first-person model: the loaded rocket shows while the launcher has a round.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"

class RocketLauncher : public platform::Behaviour {
 public:
  // The loaded rocket on the model.
  platform::Ref<platform::GameObject> Rocket;

  void Awake() override;
  void OnEnable() override;

 private:
  void ShowLoaded();
  void ShowRocket(bool shown);
};
