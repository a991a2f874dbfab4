// One hit as every damage source describes it: where it landed, how far it reaches, how much it
// takes, what it hit and who is credited. Copied whenever it is passed on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/object/ref.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_hit.h"

class NetworkPlayer;

struct DamageData {
  enum class DamageType : std::int32_t { Default = 0, Fire = 1, Explosion = 2 };

  DamageData() = default;
  // The arguments come in another order than the fields, as every source writes them.
  DamageData(platform::RaycastHit hitRecord, float hitRadius, float hitForce, platform::Ref<platform::Collider> hitCollider,
             platform::Ref<NetworkPlayer> attacker, std::optional<std::string> colliderTag, DamageType type)
      : hit(std::move(hitRecord)),
        radius(hitRadius),
        force(hitForce),
        collider(hitCollider),
        ColliderTag(std::move(colliderTag)),
        damagedBy(attacker),
        damageType(type) {}

  platform::RaycastHit hit;
  float radius = 0;
  float force = 0;
  platform::Ref<platform::Collider> collider;
  // "Head" marks a head hit; "" when the source has no collider.
  std::optional<std::string> ColliderTag;
  platform::Ref<NetworkPlayer> damagedBy;
  DamageType damageType = DamageType::Default;
};
