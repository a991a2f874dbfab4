#include "combat/vehicle.h"

Vehicle::Vehicle() {
  RegisterServerRpc(kExitVehicleCall, &Vehicle::ExitVehicleReceived, platform::RpcRequire::Owner);
  RegisterServerRpc(kVehicleResupplyCall, &Vehicle::VehicleResupplyReceived, platform::RpcRequire::Owner);
  RegisterServerRpc(kEnterVehicleCall, &Vehicle::EnterVehicleReceived);
}

void Vehicle::ExitVehicle_ServerRpc(platform::Vector3 position, platform::Quaternion rotation) {
  SendServerRpc(kExitVehicleCall, position, rotation);
}

void Vehicle::VehicleResupply_ServerRpc() { SendServerRpc(kVehicleResupplyCall); }

void Vehicle::EnterVehicle_ServerRpc() { SendServerRpc(kEnterVehicleCall); }
