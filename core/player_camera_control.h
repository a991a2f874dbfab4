// The first-person look: pitch on the camera and yaw on the body from the look pad or Shift and the
// mouse, the camera's recoil kick and return, the aim assist that turns the view slowly toward a
// visible AI soldier near the screen's centre, explosion shakes, and the death camera's look.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/render/camera.h"
#include "platform/time/routine.h"

class PlayerCameraControl : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<PlayerCameraControl>> instance;

  platform::Ref<platform::Camera> cam;
  // Degrees of turn per unit of mouse axis.
  float sensitivity = 10;
  // Accumulated look: x pitch (-90..90, positive looks down), y yaw, z roll (written by the aim assist).
  platform::Vector3 rot{0};
  platform::Vector2 TargetRecoil{0};
  // x raises the view, y turns it.
  platform::Vector2 Recoil{0};
  float RecoilReturnSpeed = 1;
  float RecoilSnap = 1;
  // Divides the recoil every frame while the aim assist holds a target.
  float MobileAimAssistMultiplier = 4;
  // The window of screen distances (virtual pixels) within which the assist pulls.
  float AimAssistRadius = 0.5f;
  float AimAssistDeathZoneRadius = 0.5f;
  // Radians per second.
  float AimAssistSpeed = 0.5f;
  float AimAssistRange = 50;
  platform::Vector3 camPos{0};
  float ZSnap = 2;
  float Z = 0;
  bool AssistLock = false;
  platform::Vector3 point{0};
  float distance = 0;

  static void ApplyRecoil(platform::Vector3 recoil);
  platform::Routine ShakeCamera(float duratioin, float force);
  // The aim points of the AI soldiers in range that the camera can see.
  std::vector<platform::Vector3> GetAimAssistPoints() const;

  void Awake() override;
  void Update() override;

 private:
  void EaseRecoil();
  void Look();
  void ApplyRotation();
  void AimAssist();
};
