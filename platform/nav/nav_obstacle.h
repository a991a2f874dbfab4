// Carves a box out of the navigation mesh while enabled. The box is in the object's frame, scales
// with it and turns with its yaw only, as the tile cache does.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

namespace platform {

class NavObstacle : public Behaviour {
 public:
  Vector3 Center{0};
  Vector3 Size{1};

  struct Box {
    Vector3 center{0};
    Vector3 halfExtents{0};
    float yawRadians = 0;
  };
  Box WorldBox() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  int id_ = 0;
};

}  // namespace platform
