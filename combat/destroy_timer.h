// Removes or hides its object once it has counted `seconds`. A network object's timer counts on the
// host only, since the host's removal removes it for everybody.
#pragma once

#include "platform/net/network_object.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

class DestroyTimer : public platform::Behaviour {
 public:
  // -1 removes the timer itself instead of its object.
  float seconds = 5;
  float elapsed = 0;
  // At the end hide the object and count again from 0, instead of destroying it.
  bool Disable = false;
  platform::Ref<platform::NetworkObject> no;
  // The end action waits while set; the count goes on.
  bool paused = false;

  void Pause() { paused = true; }
  void Resume() { paused = false; }
  void ResetTimer() { elapsed = 0; }

  void Awake() override;
  void Update() override;
};
