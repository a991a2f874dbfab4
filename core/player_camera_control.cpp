/*
 * Turns look input, recoil, aim assist and shakes into the transforms of the camera and its parent
 * body. Update keeps a fixed order: recoil eases, input changes rot, ApplyRotation writes both
 * out, and AimAssist then judges the finished view. The lock it sets is therefore read by
 * EaseRecoil one frame later. ShakeCamera runs apart from this as a routine and moves only the
 * local position, around the camPos recorded in Awake.
 */
#include "core/player_camera_control.h"

#include <cmath>
#include <optional>

#include "combat/weapon_controller.h"
#include "core/fixed_touch_field.h"
#include "core/player_controller.h"
#include "core/settings_manager.h"
#include "modes/ai_base.h"
#include "platform/input/input.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/time/clock.h"

using platform::Vector2;
using platform::Vector3;

namespace {

// Screen distances of the aim assist are measured on a virtual screen of this size.
constexpr float kVirtualWidth = 1280;
constexpr float kVirtualHeight = 768;
// The aim point sits this far below a soldier's eyes.
constexpr float kAimBelowEyes = 1.0f / 3.0f;
// Degrees of look per pixel of look-pad drag, before the sensitivity setting.
constexpr float kTouchLook = 0.5f;

// Turns `from` toward `to` by at most `maxRadians`, keeping its length.
Vector3 RotateTowards(Vector3 from, Vector3 to, float maxRadians) {
  // The whole turn between the directions is cut down to the allowed angle and then applied to
  // `from`. The limit is converted because the platform call takes degrees: 0.5 radians are about
  // 28.6.
  const platform::Quaternion full = platform::FromToRotation(from, to);
  return platform::RotateTowards(platform::Identity(), full, glm::degrees(maxRadians)) * from;
}

// The share of a gap to close in one step, capped at 1 so a long step lands on the target instead
// of passing it. Rate 2 over 0.02 s gives 0.04.
float Step(float rate, float seconds) { return platform::Clamp01(rate * seconds); }

}  // namespace

void PlayerCameraControl::ApplyRecoil(Vector3 recoil) {
  PlayerCameraControl* self = instance.Get().Get();
  if (!self) return;
  self->Recoil += Vector2(recoil.x, recoil.y);
  // Pitch and yaw kicks add up over shots, but the roll is replaced: recoil.z = 4 gives a new roll
  // between -4 and 4.
  self->Z = platform::Random::Current().Range(-recoil.z, recoil.z);
}

platform::Routine PlayerCameraControl::ShakeCamera(float duratioin, float force) {
  float elapsed = 0;
  platform::Random& random = GetWorld().GetRandom();
  while (elapsed <= duratioin) {
    elapsed += platform::Time::DeltaTime();
    const float r1 = random.Range(-1.0f, 1.0f);
    const float r2 = random.Range(-1.0f, 1.0f);
    // Offsets start from camPos, not from the current position, so overlapping shakes neither add
    // up nor drift.
    transform().SetLocalPosition({camPos.x + r1 * force, camPos.y + r2 * force, camPos.z});
    co_await platform::NextFrame();
  }
  transform().SetLocalPosition(camPos);
}

std::vector<Vector3> PlayerCameraControl::GetAimAssistPoints() const {
  std::vector<Vector3> points;
  const Vector3 eye = transform().Position();
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  for (const platform::Ref<AiBase>& ai : AiBase::AllAis.Get()) {
    if (!ai || platform::Distance(eye, ai->transform().Position()) > AimAssistRange) continue;
    const Vector3 aim = ai->GetRaySource() - Vector3(0, kAimBelowEyes, 0);
    std::optional<platform::RaycastHit> hit = physics.Raycast(eye, aim - eye);
    // A ray that meets nothing counts as a clear view, as does a hit on the soldier's own
    // collider; anything else in between rules the soldier out.
    if (hit && hit->collider && hit->collider->GetComponentInParent<AiBase>() != ai.Get()) continue;
    points.push_back(aim);
  }
  return points;
}

void PlayerCameraControl::Awake() {
  if (!instance.Get()) instance = this;
  cam = GetComponent<platform::Camera>();
  camPos = transform().LocalPosition();
}

void PlayerCameraControl::Update() {
  EaseRecoil();
  Look();
  ApplyRotation();
  AimAssist();
}

void PlayerCameraControl::EaseRecoil() {
  const float frame = platform::Time::DeltaTime();
  const float physicsStep = platform::Time::FixedDeltaTime();
  TargetRecoil = glm::mix(TargetRecoil, Vector2(0), Step(RecoilReturnSpeed, frame));
  // AssistLock still holds last frame's result. With a multiplier of 4, a recoil of 8 drops to 2
  // before the easing below.
  if (AssistLock) Recoil /= MobileAimAssistMultiplier;
  Recoil = glm::mix(Recoil, TargetRecoil, Step(RecoilSnap, physicsStep));
  Z = platform::Lerp(Z, 0.0f, Step(ZSnap, physicsStep));
}

void PlayerCameraControl::Look() {
  if (platform::Input::GetKey(platform::KeyCode::LeftShift)) {
    rot.x -= platform::Input::GetAxis("Mouse Y") * sensitivity;
    rot.y += platform::Input::GetAxis("Mouse X") * sensitivity;
  }
  const Vector2 drag = FixedTouchField::TouchDist.Get();
  const float factor = SettingsManager::SensetivityMultip.Get();
  // Clamping after both inputs limits the mouse's share of the pitch too.
  rot.x = platform::Clamp(rot.x + drag.y * -kTouchLook * factor, -90, 90);
  rot.y += drag.x * kTouchLook * factor;
}

void PlayerCameraControl::ApplyRotation() {
  PlayerController* player = PlayerController::instance.Get().Get();
  if (player && !player->Alive) {
    if (player->DeathCam) player->DeathCam->transform().SetLocalEulerAngles({rot.x, rot.y, 0});
    return;
  }
  // rot.x is within its limits already, but recoil can push past them: -90 with a recoil of 10
  // would be -100.
  const float pitch = platform::Clamp(rot.x - Recoil.x, -90, 90);
  transform().SetLocalEulerAngles({pitch, transform().LocalEulerAngles().y, Z});
  if (platform::Transform* body = transform().Parent()) body->SetLocalEulerAngles({0, rot.y - Recoil.y, 0});
}

void PlayerCameraControl::AimAssist() {
  WeaponController* weapons = WeaponController::instance.Get().Get();
  const WeaponData* held = weapons ? weapons->GetSelectedweaponData() : nullptr;
  // Cleared first, so that every early return below leaves the lock off.
  AssistLock = false;
  if (!SettingsManager::AimAssist.Get() || !held || held->name == "BuildingHammer" || !cam) return;
  const Vector3 eye = transform().Position();
  const Vector3 forward = transform().Forward();
  std::optional<Vector3> best;
  float bestDistance = 0;
  for (const Vector3& candidate : GetAimAssistPoints()) {
    // Points behind the camera are dropped, since a perspective projection could still place them
    // near the screen's centre.
    if (glm::dot(forward, candidate - eye) < 0) continue;
    const Vector3 viewport = cam->WorldToViewportPoint(candidate);
    // The centre is 0.5 in viewport units: a point at 0.6, 0.5 lies 640 - 768 = -128 across, a
    // distance of 128.
    const float d = glm::length(Vector2(kVirtualWidth / 2 - viewport.x * kVirtualWidth,
                                        kVirtualHeight / 2 - viewport.y * kVirtualHeight));
    if (!best || d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  if (!best) return;
  point = *best;
  distance = bestDistance;
  if (distance < AimAssistDeathZoneRadius || distance > AimAssistRadius) return;
  AssistLock = true;
  const Vector3 turned = RotateTowards(forward, point - eye, AimAssistSpeed * platform::Time::DeltaTime());
  // The pitch can come back as 350 where rot.x needs -10; kept at 350, Look would clamp it to 90
  // and turn the view straight down.
  const Vector3 angles = platform::EulerAngles(platform::LookRotation(turned));
  // The new look takes effect when the next frame applies the rotation.
  rot = {angles.x > 90 ? angles.x - 360 : angles.x, angles.y, angles.z};
}
