#include "core/object_grabbing.h"

#include "combat/weapon_controller.h"
#include "platform/input/input.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

namespace {

constexpr int kMiddleButton = 2;
constexpr float kReach = 5;
// How fast the held point closes on the joint: this fraction of the gap per second, as a velocity.
constexpr float kPull = 10;

}  // namespace

void ObjectGrabbing::Awake() {
  // The rig's first camera is its main one; it is not enabled yet while the rig wakes.
  platform::Camera* camera = GetComponentInChildren<platform::Camera>(true);
  platform::GameObject& joint = GetWorld().CreateGameObject("GrabJoint", camera ? &camera->transform() : &transform());
  grabJoint = &joint.transform();
}

void ObjectGrabbing::Update() {
  WeaponController* weapons = WeaponController::instance.Get().Get();
  if (!weapons) return;
  const platform::RaycastHit hit = weapons->GetCameraHit(kReach);
  if (platform::Input::GetMouseButtonDown(kMiddleButton) && hit.collider && grabJoint) {
    if (platform::Rigidbody* body = hit.collider->GetComponentInParent<platform::Rigidbody>()) {
      grabJoint->SetPosition(hit.point);
      GrabbedObject = &body->gameObject();
      grabOffset = hit.point - body->transform().Position();
    }
  }
  Pull();
  if (platform::Input::GetMouseButtonUp(kMiddleButton)) GrabbedObject = nullptr;
}

void ObjectGrabbing::Pull() {
  platform::GameObject* held = GrabbedObject.Get();
  if (!held || !grabJoint) return;
  if (platform::Rigidbody* body = held->GetComponent<platform::Rigidbody>()) {
    body->SetVelocity((grabJoint->Position() - (held->transform().Position() + grabOffset)) * kPull);
  }
}
