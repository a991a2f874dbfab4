// What one blast of an explosive or a rocket does around its centre C with radius R: structure damage
// at six random points within R/2, a push for the bodies within R, and damage for the damageable
// objects within 3R by the rules of its source. Blasts run on the host (or in single-player).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/object/ref.h"
#include "platform/physics/raycast_hit.h"

namespace platform {
class GameObject;
class World;
}  // namespace platform
class NetworkPlayer;

struct Blast {
  static constexpr int kStructurePoints = 6;
  static constexpr float kReachInRadii = 3;

  platform::Vector3 center{0};
  float radius = 0;
  float explosionForce = 0;
  float voxelSize = 0;
  // To every damaged target that is not a player, and to players.
  float damage = 0;
  float playerDamage = 0;
  bool damageAi = true;
  // An explosive's rule: thrown charges and spent explosives in reach are not hurt.
  bool sparesCharges = false;
  // The client whose player this blast hurts even when players may not hurt each other.
  std::optional<std::uint64_t> alwaysHurts;
  // Credited with the hits on players, and with every other hit.
  platform::Ref<NetworkPlayer> playerAttacker;
  platform::Ref<NetworkPlayer> otherAttacker;

  // Creates an effect at `at` with no rotation, then network-spawns it on the host, so the spawn
  // carries the place where it really is; `withScene` ends it with the scene. Returns the copy, or
  // none when the template is missing.
  static platform::GameObject* CreateEffect(platform::World& world, const std::string& path, platform::Vector3 at,
                                            bool withScene = false);
  // Structure damage, pushes and damage.
  void Run(platform::World& world) const;
  // The damage the object of a collider in reach takes, or none when the blast spares it.
  std::optional<float> DamageTo(const platform::GameObject& target) const;
  // The points of the structure damage, drawn inside the sphere of R/2 around the centre.
  std::vector<platform::RaycastHit> StructurePoints() const;

 private:
  void DamageStructures() const;
  void PushAndDamage(platform::World& world) const;
};
