// A developer's camera that breaks structures with the mouse: a left press casts a ray along the
// object's forward axis and damages what it hits. It sits on its own inactive object in test scenes.
#pragma once

#include "platform/object/behaviour.h"

class DebugCamera : public platform::Behaviour {
 public:
  static constexpr float kVoxelSize = 0.1f;
  static constexpr float kDamageRadius = 0.3f;

  void Update() override;
};
