// Replicates an object's position and rotation from its authority (the host, or the owner when
// OwnerAuthority is set) at a fixed send rate, on the unreliable channel. Other peers move
// towards the last pose received, or jump to it while Interpolate is off or after a teleport.
#pragma once

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"

namespace platform {

class NetworkTransform : public NetworkBehaviour {
 public:
  // Registered fields.
  bool OwnerAuthority = false;
  bool Interpolate = true;
  float SendRate = 30;            // poses per second
  float InterpolationSpeed = 15;  // how fast the remaining distance closes, per second

  // After gaining authority the pose is sent for this long even while it stays still: a peer that
  // hears of the hand-over after the first pose arrives refuses that one.
  static constexpr double kHandoverResendSeconds = 0.5;
  // Poses go unreliably and only while moving; the resting pose is sent on for this long, so that a
  // lost last pose never leaves a copy short of where the object came to rest.
  static constexpr double kRestResendSeconds = 0.5;

  // Whether this peer moves the object and sends its pose.
  bool HasAuthority() const;
  // Moves at once; the other peers jump to the new pose instead of gliding to it.
  void Teleport(Vector3 position, Quaternion rotation);

  void OnNetworkSpawn() override;
  // With OwnerAuthority, authority moves with ownership.
  void OnGainedOwnership() override;
  void Update() override;
  void LateUpdate() override;

  // Framework side: a pose arrived from `sender`; false when the sender may not move it.
  bool ReceivePose(Vector3 position, Quaternion rotation, bool teleport, ClientId sender);
  // Whether a refused pose from `sender` was sent around a hand-over, before its sender or this
  // peer heard of it: expected, so dropped without complaint.
  bool HandoverInFlight(ClientId sender) const;

 private:
  void SendPose(bool teleport);

  Vector3 target_{0};
  Quaternion targetRotation_ = Identity();
  Vector3 lastSent_{0};
  Quaternion lastSentRotation_ = Identity();
  double lastSendTime_ = -1e9;
  double resendUntil_ = -1e9;
  bool hasTarget_ = false;
};

}  // namespace platform
