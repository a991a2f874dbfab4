/*
 * Aims the object at the main camera in LateUpdate, and leaves its rotation alone while there is
 * no main camera.
 */
#include "core/camera_facer.h"

#include "platform/object/game_object.h"
#include "platform/render/camera.h"

void CameraFacer::LateUpdate() {
  if (platform::Camera* camera = platform::Camera::Main()) transform().LookAt(camera->transform().Position());
}
