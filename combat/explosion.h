// The explosion effect: it shakes the local camera when it goes off near it, on every peer.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"

class Explosion : public platform::Behaviour {
 public:
  static constexpr float kShakeSeconds = 0.45f;
  static constexpr float kShakeForce = 0.2f;

  float CameraShakeDistance = 30;
  platform::Ref<platform::GameObject> Light;

  // Its first frame: by then the effect stands where it went off, on the host and on a client.
  void Start() override;
};
