// The HUD's vehicle control panel: shows the controls the driven vehicle asks for.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"

class Vehicle;

class VehicleUi : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> ResupplyButton;
  platform::Ref<platform::GameObject> Crosshair;
  platform::Ref<platform::GameObject> RotateButtons;
  platform::Ref<platform::GameObject> ShootButton;
  platform::Ref<platform::GameObject> LeftShootButton;

  void UpdateButtons(const Vehicle& vehicle);
};
