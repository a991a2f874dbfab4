/*
 * Turns the last shot's kick and the look finger's drag into the hands' local rotation and depth,
 * once a frame. ApplyRecoil adds to the targets, EaseRecoil draws the targets back to zero while
 * the current values chase them, and Sway blends the rotation toward the result. Recoil is eased
 * first because Sway reads CurrentRotation.
 */
#include "core/hand_sway.h"

#include "core/fixed_touch_field.h"
#include "core/settings_manager.h"
#include "platform/object/random.h"
#include "platform/object/transform.h"
#include "platform/time/clock.h"

using platform::Vector3;

namespace {

// Interpolates direction by angle and length linearly, as rotations held in vectors are blended.
Vector3 Slerp(Vector3 from, Vector3 to, float t) {
  const float fromLength = platform::Magnitude(from);
  const float toLength = platform::Magnitude(to);
  // A near-zero vector has no direction to turn from, so it is blended in a straight line; the
  // first shot starts this way, with CurrentRotation at zero.
  if (fromLength < 1e-6f || toLength < 1e-6f) return platform::Lerp(from, to, t);
  const platform::Quaternion turn = platform::Slerp(platform::Identity(), platform::FromToRotation(from, to), t);
  return turn * (from / fromLength) * platform::Lerp(fromLength, toLength, t);
}

// Clamped so a long frame lands on the target and not past it: rate 30 over 0.05 s gives 1, not
// 1.5.
float Step(float rate, float seconds) { return platform::Clamp01(rate * seconds); }

}  // namespace

void HandSway::ApplyRecoil(const WeaponRecoil& recoil) {
  platform::Random& random = platform::Random::Current();
  TargetRotation.x += recoil.X;
  TargetRotation.y += random.Range(-recoil.Y, recoil.Y);
  TargetRotation.z += random.Range(-recoil.Z, recoil.Z);
  Recoil = recoil;
  TargetZ += recoil.PosZ;
}

void HandSway::Awake() {
  instance = this;
  transform().SetLocalScale({0.1f, 0.1f, 0.06f});
}

void HandSway::Update() {
  if (Recoil) EaseRecoil();
  Sway();
}

void HandSway::EaseRecoil() {
  const float frame = platform::Time::DeltaTime();
  const float back = Step(Recoil->ReturnSpeed, frame);
  TargetRotation = platform::Lerp(TargetRotation, Vector3(0), back);
  CurrentRotation = Slerp(CurrentRotation, TargetRotation, Step(Recoil->Snap, platform::Time::FixedDeltaTime()));
  TargetZ = platform::Lerp(TargetZ, 0.0f, back);
  currentZ = platform::Lerp(currentZ, TargetZ, Step(Recoil->Snap, frame));
  transform().SetLocalPosition({0, 0, currentZ});
}

void HandSway::Sway() {
  const platform::Vector2 drag = FixedTouchField::TouchDist.Get();
  const float factor = SettingsManager::SensetivityMultip.Get();
  const float pitch = platform::Clamp(-drag.y * factor, -limit, limit);
  const float yaw = platform::Clamp(drag.x * factor, -limit, limit);
  platform::Quaternion target = platform::Euler(CurrentRotation.x - pitch, CurrentRotation.y - yaw, CurrentRotation.z);
  const platform::Quaternion current = transform().LocalRotation();
  // A quaternion and its negative are the same rotation; matching the signs makes the blend take
  // the shorter way round.
  if (glm::dot(current, target) < 0) target = -target;
  transform().SetLocalRotation(glm::normalize(current * (1 - lerp) + target * lerp));
}
