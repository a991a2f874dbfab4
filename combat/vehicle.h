// A drivable vehicle. Only what structures, level-of-detail regions, the local player and the HUD use
// exist so far: the component itself, its camera, its exit point, the driver's leaving call, the
// controls its HUD panel shows, and resupply.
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
  static constexpr std::uint32_t kVehicleResupplyCall = 3895565236u;
  static constexpr std::uint32_t kEnterVehicleCall = 3303194107u;

  // The vehicle's own camera, off until the local player drives.
  platform::Ref<platform::Camera> Camera;
  // Where the driver's rig waits while driving and stands after leaving.
  platform::Ref<platform::Transform> ExitPos;
  // Which controls of the HUD's vehicle panel this vehicle uses.
  bool ResupplyButton = false;
  bool Crosshair = false;
  bool RotateButtons = false;
  bool ShootButton = false;

  Vehicle();

  // The driver leaves; the vehicle is left at this pose.
  void ExitVehicle_ServerRpc(platform::Vector3 position, platform::Quaternion rotation);
  // Owner only: refills the turret's rockets on the host.
  void VehicleResupply_ServerRpc();
  // Any player asks the host for the seat.
  void EnterVehicle_ServerRpc();

 private:
  // The seat and the ownership come with the vehicles themselves.
  void ExitVehicleReceived(platform::Vector3, platform::Quaternion) {}
  // The tank and the helicopter, whose rockets it refills, come with their own issues.
  void VehicleResupplyReceived() {}
  // The seat comes with the vehicles themselves.
  void EnterVehicleReceived() {}
};
