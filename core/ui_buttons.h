// The heads-up display of a game scene. Only what the local player asks of it exists so far.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class Vehicle;

class UiButtons : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<UiButtons>> instance;

  // There is no siege shop yet to keep the player from walking.
  static bool CanWalk() { return true; }
  static bool CanShootAndLook() { return true; }
  // The vehicle controls come with the HUD itself.
  void OnEnterVehicle(Vehicle&) {}
  void OnExitVehicle() {}

  void Awake() override;
};
