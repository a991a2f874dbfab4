#include "combat/weapon_controller.h"

#include "combat/player_inventory.h"
#include "platform/object/layers.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"

const WeaponData* WeaponController::GetSelectedweaponData() const {
  PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  if (!inventory || !inventory->WeaponInHands) return nullptr;
  for (const WeaponData& row : weapons) {
    if (row.name == inventory->WeaponInHands->WeaponData.name) return &row;
  }
  return nullptr;
}

platform::RaycastHit WeaponController::GetCameraHit(float distance) const {
  platform::RaycastHit result;
  platform::Camera* camera = platform::Camera::Main();
  if (!camera) return result;
  const platform::Vector3 origin = camera->transform().Position();
  const platform::Vector3 forward = camera->transform().Forward();
  const platform::LayerMask mask = ~platform::Layers::GetMask({"LocalPlayer"});
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  if (auto hit = physics.Raycast(origin, forward, distance, mask, platform::QueryTriggers::Ignore)) return *hit;
  result.point = origin + forward * distance;
  result.distance = distance;
  return result;
}

// The view models, hit and reload sounds come with the weapon table itself.
void WeaponController::UpdateViewmodel(const std::string&) {}
void WeaponController::OnHit() {}
void WeaponController::PlayTimedReloadSound() {}
void WeaponController::PlayShellSound() {}

void WeaponController::Awake() { instance = this; }
