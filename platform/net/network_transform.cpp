/*
 * Keeps an object's pose in step across peers. The peer with authority samples its transform in
 * LateUpdate and sends it at most SendRate times a second; on the others ReceivePose stores a
 * target and Update moves towards it. HasAuthority picks the side each time, so a change of owner
 * swaps the roles without a respawn.
 */
#include "platform/net/network_transform.h"

#include <algorithm>

#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {

bool NetworkTransform::HasAuthority() const {
  if (!IsSpawned()) return false;
  return OwnerAuthority ? IsOwner() : IsServer();
}

void NetworkTransform::OnNetworkSpawn() {
  target_ = transform().Position();
  targetRotation_ = transform().Rotation();
  // Until a first pose arrives, Update leaves the transform where it spawned.
  hasTarget_ = false;
}

void NetworkTransform::OnGainedOwnership() {
  if (!OwnerAuthority) return;
  // A pose received before the hand-over would pull the object back once authority moves on.
  hasTarget_ = false;
  // Until this time LateUpdate sends even an unmoved pose, so the other peers get the new owner's
  // view of it.
  resendUntil_ = GetWorld().GetClock().realtime + kHandoverResendSeconds;
}

void NetworkTransform::Teleport(Vector3 position, Quaternion rotation) {
  transform().SetPositionAndRotation(position, rotation);
  if (HasAuthority()) SendPose(true);
}

void NetworkTransform::Update() {
  if (!IsSpawned() || HasAuthority() || !hasTarget_) return;
  if (!Interpolate) {
    transform().SetPositionAndRotation(target_, targetRotation_);
    return;
  }
  // Covers a share of the remaining distance each frame: a speed of 10 and a 0.016 s frame give
  // 0.16. The clamp stops a long frame from overshooting.
  const float t = std::clamp(GetWorld().GetClock().frameDeltaTime * InterpolationSpeed, 0.0f, 1.0f);
  transform().SetPositionAndRotation(glm::mix(transform().Position(), target_, t),
                                     Slerp(transform().Rotation(), targetRotation_, t));
}

void NetworkTransform::LateUpdate() {
  if (!HasAuthority() || SendRate <= 0) return;
  const double now = GetWorld().GetClock().realtime;
  // The small tolerance lets a frame that lands a hair early still count: at a rate of 20,
  // 0.0499995 s passes for 0.05 s.
  if (now - lastSendTime_ + 1e-6 < 1.0 / SendRate) return;
  const bool still = transform().Position() == lastSent_ && transform().Rotation() == lastSentRotation_;
  if (still && now > resendUntil_) return;
  // Each movement extends the window, so the resting pose is repeated for a while after the object
  // stops; max keeps a longer hand-over window.
  if (!still) resendUntil_ = std::max(resendUntil_, now + kRestResendSeconds);
  SendPose(false);
}

void NetworkTransform::SendPose(bool teleport) {
  lastSendTime_ = GetWorld().GetClock().realtime;
  lastSent_ = transform().Position();
  lastSentRotation_ = transform().Rotation();
  GetNetworkManager()->SendPose(*this, lastSent_, lastSentRotation_, teleport,
                                OwnerAuthority ? OwnerClientId() : kServerClientId);
}

bool NetworkTransform::HandoverInFlight(ClientId sender) const {
  if (!OwnerAuthority) return false;
  // The host never sends an owner-authority pose to its owner, so this peer's owner has changed.
  return IsServer() ? GetNetworkObject()->JustHandedOverFrom(sender) : sender == kServerClientId && IsOwner();
}

bool NetworkTransform::ReceivePose(Vector3 position, Quaternion rotation, bool teleport, ClientId sender) {
  // The host takes an owner's poses only; clients take what the host sends or relays.
  const bool fromAuthority = IsServer() ? OwnerAuthority && sender == OwnerClientId() : sender == kServerClientId;
  if (!fromAuthority || HasAuthority()) return false;
  // A NaN let in here would stay in the transform, since blending from NaN gives NaN again.
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return false;
  target_ = position;
  targetRotation_ = glm::normalize(rotation);
  if (!std::isfinite(targetRotation_.w)) return false;
  hasTarget_ = true;
  // The target was set too, so the next Update does not pull the object back.
  if (teleport) transform().SetPositionAndRotation(target_, targetRotation_);
  return true;
}

}  // namespace platform
