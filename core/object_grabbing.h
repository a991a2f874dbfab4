// Holding physics objects with the middle mouse button (desktop only): the held point is pulled
// toward a joint that moves with the camera.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

class ObjectGrabbing : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> GrabbedObject;
  // An empty child of the main camera, "GrabJoint", marking where the held point should be.
  platform::Ref<platform::Transform> grabJoint;
  // The held point minus the held object's position when it was grabbed.
  platform::Vector3 grabOffset{0};

  void ReleaseHeldObject() { GrabbedObject = nullptr; }

  void Awake() override;
  void Update() override;

 private:
  void Pull();
};
