/*
 * Turns the object to the camera once, upright, then keeps only its head on it and adds up the
 * time in view until it destroys itself.
 */
#include "modes/null_ply.h"

#include "platform/render/camera.h"
#include "platform/object/world.h"
#include "platform/time/clock.h"
#include "world/destruction_manager.h"

void nullPly::Start() {
  if (DestructionManager* destruction = DestructionManager::instance.Get().Get()) {
    destruction->PlayClipPooled(s, transform().Position(), 1, 1, 1, 50, 100);
  }
  if (platform::Camera* camera = platform::Camera::Main()) {
    platform::Vector3 target = camera->transform().Position();
    // Taking its own height keeps the turn level, so the body does not tilt.
    target.y = transform().Position().y;
    transform().LookAt(target);
  }
}

void nullPly::Update() {
  platform::Camera* camera = platform::Camera::Main();
  if (!camera) return;
  if (platform::Transform* head = h.Get()) head->LookAt(camera->transform().Position());
  const platform::Vector3 view = camera->WorldToViewportPoint(transform().Position());
  // Viewport coordinates run from 0 to 1 across the screen, and a positive z lies in front of the
  // camera. Time out of view pauses tm without resetting it.
  if (view.x > 0 && view.x < 1 && view.y > 0 && view.y < 1 && view.z > 0) tm += platform::Time::DeltaTime();
  if (tm > 1) GetWorld().Destroy(gameObject());
}
