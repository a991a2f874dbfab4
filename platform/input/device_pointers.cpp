/*
 * Builds a new list of pointer samples on each call from the input system's state for the frame,
 * with the left button standing for the mouse's press.
 */
#include "platform/input/device_pointers.h"

namespace platform {

std::vector<PointerSample> DevicePointers::Pointers() {
  std::vector<PointerSample> pointers;
  PointerSample mouse;
  mouse.id = PointerSample::kMouse;
  mouse.position = input_.MousePosition();
  mouse.down = input_.GetMouseButton(0);
  mouse.pressedThisFrame = input_.GetMouseButtonDown(0);
  mouse.releasedThisFrame = input_.GetMouseButtonUp(0);
  mouse.scrollDelta = input_.MouseScrollDelta();
  pointers.push_back(mouse);
  if (!input_.TouchSupported()) return pointers;
  for (const Touch& t : input_.Touches()) {
    PointerSample finger;
    finger.id = t.fingerId;
    finger.position = t.position;
    // A finger stays listed for the frame in which it ends, so its release is reported once, with
    // its last position.
    const bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    finger.down = !lifted;
    finger.pressedThisFrame = t.phase == TouchPhase::Began;
    finger.releasedThisFrame = lifted;
    pointers.push_back(finger);
  }
  return pointers;
}

}  // namespace platform
