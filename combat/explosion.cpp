#include "combat/explosion.h"

#include "core/player_camera_control.h"

void Explosion::Start() {
  if (PlayerCameraControl* camera = PlayerCameraControl::instance.Get().Get()) {
    // The camera owns the shake, so the shake never outlives the camera it moves.
    if (platform::Distance(camera->transform().Position(), transform().Position()) < CameraShakeDistance) {
      camera->StartCoroutine(camera->ShakeCamera(kShakeSeconds, kShakeForce));
    }
  }
  platform::SetActive(Light, false);
}
