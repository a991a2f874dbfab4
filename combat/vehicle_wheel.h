// One wheel of a vehicle: its physics wheel, whose first child is the visible model, and whether the
// motor drives it (a car steers the others).
#pragma once

#include "platform/object/ref.h"
#include "platform/physics/wheel_collider.h"

struct VehicleWheel {
  platform::Ref<platform::WheelCollider> collider;
  bool DriveWheel = false;
};
