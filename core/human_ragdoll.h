// The physics body left where a human character died. It keeps no health; with gore on, hits on it
// show: blood, head parts blown away, the head wear knocked off, hands severed, a hit sound. It removes
// itself after the body removal time chosen in the settings, each hit putting that off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "combat/damage_data.h"
#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

class Damagable;

class HumanRagdoll : public platform::Behaviour {
 public:
  // The head's physics part, pushed when the head is hit apart.
  platform::Ref<platform::GameObject> HeadCollider;
  // The blood stream on the neck: hidden until the head is hit apart.
  platform::Ref<platform::GameObject> BloodStream;
  // Put in place of a severed hand's material slot.
  platform::MaterialPtr Transparent;
  // The hands' slots in the body mesh's material list.
  std::int32_t LeftHandId = 0;
  std::int32_t RightHandId = 0;
  // The visible stumps, hidden until their hand is severed.
  platform::Ref<platform::GameObject> RightHandBone;
  platform::Ref<platform::GameObject> LeftHandBone;
  // The hands' physics parts.
  platform::Ref<platform::Transform> RightHand;
  platform::Ref<platform::Transform> LeftHand;
  // The body mesh.
  platform::Ref<platform::MeshRenderer> Renderer;
  // Head pieces that a hit can blow away.
  std::vector<platform::Ref<platform::Transform>> HeadParts;
  std::string HitSound;
  // Time until the hit sound may play again.
  float HitSoundDelay = 0;
  // A body placed in a scene for decoration: no removal timer, stumps left as authored.
  bool Static = false;
  // A helmet or hat that falls off; may be absent.
  platform::Ref<platform::GameObject> HeadWear;

  // The body's reaction to one hit.
  void onDamaged(const DamageData& data);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void WarnOfMissingParts() const;
  void BlowHeadApart(const DamageData& data, float radius);
  void KnockOffHeadWear();
  void Sever(platform::GameObject* stump, platform::Transform* hand, std::int32_t slot,
             const std::vector<platform::Collider*>& touched, platform::Vector3 point);
  platform::Ref<Damagable> damagable_;
  platform::Subscription subscription_{};
};
