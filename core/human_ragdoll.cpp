/*
 * Turns hits on a dead body into visible damage and times the body's removal. Awake hides the
 * blood stream and, unless Static, the stumps, starts the removal timer and subscribes onDamaged
 * to the Damagable on the same object; OnDestroy ends that subscription. With gore on, a hit
 * restarts the timer, spawns blood, then passes through BlowHeadApart, Sever for either hand and
 * the paced sound. No separate flags record the damage: an inactive head part is gone, a visible
 * stump means a severed hand, and head wear without a parent has fallen.
 */
#include "core/human_ragdoll.h"

#include <algorithm>

#include "combat/damagable.h"
#include "combat/destroy_timer.h"
#include "core/settings_manager.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/time/clock.h"
#include "world/destruction_manager.h"

namespace {

constexpr float kInstantSeconds = 15;
constexpr float kHeadWearSeconds = 10;
constexpr float kMinRadius = 0.2f;
constexpr float kMaxRadius = 0.4f;
constexpr float kPush = 100;
constexpr float kHitSoundPause = 0.3f;

platform::Rigidbody* BodyOf(platform::GameObject* part) { return part ? part->GetComponent<platform::Rigidbody>() : nullptr; }

// The direction the player looks: hits push body parts away from the camera.
platform::Vector3 CameraForward() {
  platform::Camera* camera = platform::Camera::Main();
  return camera ? camera->transform().Forward() : platform::Vector3(0);
}

// Turns `object` so that its forward axis points from `from` toward the main camera.
void FaceCamera(platform::Transform& object, platform::Vector3 from) {
  platform::Camera* camera = platform::Camera::Main();
  if (!camera) return;
  const platform::Vector3 toward = camera->transform().Position() - from;
  // At almost zero distance there is no direction to normalise, so the object keeps its rotation.
  // The limit is on the squared length: 1e-8 means 0.0001 units.
  if (glm::dot(toward, toward) > 1e-8f) object.SetRotation(platform::LookRotation(glm::normalize(toward)));
}

// Null counts as not hidden, so callers can use the pointer right after a true result.
bool Hidden(const platform::GameObject* object) { return object && !object->ActiveSelf(); }

}  // namespace

void HumanRagdoll::Awake() {
  if (!Static) {
    platform::SetActive(RightHandBone, false);
    platform::SetActive(LeftHandBone, false);
    const float despawn = SettingsManager::BodyDespawnTime.Get();
    // A positive setting is the lifetime in seconds, -1 gives kInstantSeconds, and 0 or another
    // negative value adds no timer: 60 gives 60, -1 gives 15, 0 leaves the body lying.
    if (despawn > 0 || despawn == -1) {
      gameObject().AddComponent<DestroyTimer>().seconds = despawn > 0 ? despawn : kInstantSeconds;
    }
  }
  if (Damagable* damagable = GetComponent<Damagable>()) {
    damagable_ = damagable;
    // The callback holds a raw `this`, so the subscription is kept for OnDestroy to end before the
    // body goes.
    subscription_ = damagable->onDamaged.Subscribe([this](DamageData data) { onDamaged(data); });
  }
  platform::SetActive(BloodStream, false);
  WarnOfMissingParts();
}

void HumanRagdoll::WarnOfMissingParts() const {
  const std::string body = "Body \"" + gameObject().Name() + "\": ";
  const auto slotMissing = [&](std::int32_t slot) {
    return !Renderer || slot < 0 || static_cast<std::size_t>(slot) >= Renderer->sharedMaterials.size();
  };
  if (!LeftHand || !LeftHand->GetComponent<platform::Collider>() || !LeftHandBone || slotMissing(LeftHandId)) {
    platform::Log::Warning(body + "the left hand, its collider, stump or material slot is missing; it is never severed");
  }
  if (!RightHand || !RightHand->GetComponent<platform::Collider>() || !RightHandBone || slotMissing(RightHandId)) {
    platform::Log::Warning(body + "the right hand, its collider, stump or material slot is missing; it is never severed");
  }
  if (HeadWear && (!HeadWear->GetComponent<platform::Collider>() || !BodyOf(HeadWear.Get()))) {
    platform::Log::Warning(body + "the head wear has no collider or rigid body; it stays on");
  }
}

void HumanRagdoll::OnDestroy() {
  if (Damagable* damagable = damagable_.Get()) damagable->onDamaged.Unsubscribe(subscription_);
}

void HumanRagdoll::Update() { HitSoundDelay -= platform::Time::DeltaTime(); }

void HumanRagdoll::onDamaged(const DamageData& data) {
  if (!SettingsManager::Gore.Get()) return;
  if (DestroyTimer* timer = GetComponent<DestroyTimer>()) timer->ResetTimer();
  const platform::Vector3 point = data.hit.point;
  if (platform::GameObject* blood = platform::Content::Instantiate(GetWorld(), "Blood")) {
    blood->transform().SetPosition(point);
    FaceCamera(blood->transform(), BloodStream ? BloodStream->transform().Position() : point);
  }
  // Narrow hits still reach a little and wide ones stay local: 0.05 becomes 0.2, 0.25 stays, 1
  // becomes 0.4.
  const float radius = std::clamp(data.radius, kMinRadius, kMaxRadius);
  // Gathered once, so both hands are judged against the same contacts, taken before the head loses
  // parts or its wear drops.
  const std::vector<platform::Collider*> touched =
      GetWorld().GetSystem<platform::PhysicsWorld>().OverlapSphere(point, radius);
  BlowHeadApart(data, radius);
  Sever(LeftHandBone.Get(), LeftHand.Get(), LeftHandId, touched, point);
  Sever(RightHandBone.Get(), RightHand.Get(), RightHandId, touched, point);
  if (HitSoundDelay <= 0) {
    HitSoundDelay = kHitSoundPause;
    if (DestructionManager* sounds = DestructionManager::instance.Get().Get()) {
      sounds->PlayClipPooled(HitSound, point, 3, 0.6f, 1.6f, 2, 10);
    }
  }
}

void HumanRagdoll::BlowHeadApart(const DamageData& data, float radius) {
  bool hidden = false;
  for (const platform::Ref<platform::Transform>& part : HeadParts) {
    if (!part || !part->gameObject().ActiveSelf()) continue;
    // Head parts go by the distance to their origin, while hands go by collider overlap.
    if (glm::distance(part->Position(), data.hit.point) < radius) {
      part->gameObject().SetActive(false);
      hidden = true;
    }
  }
  // A hit that takes no further part neither pushes the head nor touches the wear or the stream.
  if (!hidden) return;
  KnockOffHeadWear();
  if (platform::Rigidbody* head = BodyOf(HeadCollider.Get())) {
    head->AddForceAtPosition(CameraForward() * kPush, data.hit.point);
  }
  if (Hidden(BloodStream.Get())) {
    BloodStream->SetActive(true);
    FaceCamera(BloodStream->transform(), BloodStream->transform().Position());
  }
}

void HumanRagdoll::KnockOffHeadWear() {
  platform::GameObject* wear = HeadWear.Get();
  // Once off, it is a loose object of its own.
  if (!wear || !wear->transform().Parent()) return;
  platform::Collider* collider = wear->GetComponent<platform::Collider>();
  platform::Rigidbody* body = BodyOf(wear);
  // Checked before anything changes, so head wear lacking either component stays attached instead
  // of hanging loose without physics.
  if (!collider || !body) return;
  wear->transform().SetParent(nullptr);
  collider->SetEnabled(true);
  body->isKinematic = false;
  wear->AddComponent<DestroyTimer>().seconds = kHeadWearSeconds;
}

void HumanRagdoll::Sever(platform::GameObject* stump, platform::Transform* hand, std::int32_t slot,
                         const std::vector<platform::Collider*>& touched, platform::Vector3 point) {
  // A visible stump means the hand is already off, so a later hit stops here and leaves the
  // material slot alone.
  if (!Hidden(stump) || !hand || !Renderer || slot < 0 ||
      static_cast<std::size_t>(slot) >= Renderer->sharedMaterials.size()) {
    return;
  }
  platform::Collider* collider = hand->GetComponent<platform::Collider>();
  if (!collider || std::find(touched.begin(), touched.end(), collider) == touched.end()) return;
  stump->SetActive(true);
  Renderer->sharedMaterials[static_cast<std::size_t>(slot)] = Transparent;
  if (platform::Rigidbody* body = hand->GetComponent<platform::Rigidbody>()) {
    body->AddForceAtPosition(CameraForward() * kPush, point);
  }
}
