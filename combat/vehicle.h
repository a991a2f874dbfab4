// A drivable vehicle. Only what structures, level-of-detail regions and the local player use exist
// so far: the component itself, its camera, its exit point and the driver's leaving call.
#pragma once

#include <cstdint>

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/render/camera.h"

class Vehicle : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kExitVehicleCall = 1580806283u;

  // The vehicle's own camera, off until the local player drives.
  platform::Ref<platform::Camera> Camera;
  // Where the driver's rig waits while driving and stands after leaving.
  platform::Ref<platform::Transform> ExitPos;

  Vehicle();

  // The driver leaves; the vehicle is left at this pose.
  void ExitVehicle_ServerRpc(platform::Vector3 position, platform::Quaternion rotation);

 private:
  // The seat and the ownership come with the vehicles themselves.
  void ExitVehicleReceived(platform::Vector3, platform::Quaternion) {}
};
