/*
 * Turns the frame of a left press into one ray and one damage call on the current
 * DestructionManager; without a manager, or when the ray hits nothing, the press does nothing.
 */
#include "core/debug_camera.h"

#include "platform/input/input.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "world/destruction_manager.h"

void DebugCamera::Update() {
  if (!platform::Input::GetMouseButtonDown(0)) return;
  DestructionManager* destruction = DestructionManager::instance.Get().Get();
  if (!destruction) return;
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  if (auto hit = physics.Raycast(transform().Position(), transform().Forward())) {
    destruction->DoDamage(*hit, kVoxelSize, kDamageRadius, std::nullopt, false, false);
  }
}
