#include "combat/vehicle.h"

Vehicle::Vehicle() {
  RegisterServerRpc(kExitVehicleCall, &Vehicle::ExitVehicleReceived, platform::RpcRequire::Owner);
  RegisterServerRpc(kVehicleResupplyCall, &Vehicle::VehicleResupplyReceived, platform::RpcRequire::Owner);
}

void Vehicle::ExitVehicle_ServerRpc(platform::Vector3 position, platform::Quaternion rotation) {
  SendServerRpc(kExitVehicleCall, position, rotation);
}

void Vehicle::VehicleResupply_ServerRpc() { SendServerRpc(kVehicleResupplyCall); }
