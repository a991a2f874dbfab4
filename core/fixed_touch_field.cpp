#include "core/fixed_touch_field.h"

#include <algorithm>
#include <string>

#include "core/finger_id.h"
#include "core/joystick.h"
#include "platform/input/input.h"

void FixedTouchField::OnPointerDown(const platform::PointerEventData& eventData) {
  const int id = FingerIdOf(eventData);
  // The stick's finger stays on the stick, and a second finger never takes over the look.
  if (id == Joystick::JoystickPointerId || PointerId != -1 || Pressed) return;
  Pressed = true;
  PointerId = id;
  PointerOld = eventData.position;
}

void FixedTouchField::OnPointerUp(const platform::PointerEventData& eventData) { ReleaseFinger(FingerIdOf(eventData)); }

void FixedTouchField::ReleaseFinger(int fingerId) {
  if (fingerId != PointerId) return;
  Pressed = false;
  PointerId = -1;
}

void FixedTouchField::Update() {
  const std::vector<platform::Touch>& touches = platform::Input::Touches();
  ShowDebugText(static_cast<int>(touches.size()));
  if (!Pressed) {
    TouchDist = platform::Vector2(0, 0);
  } else if (PointerId >= 0) {
    // A mouse pointer that emulates no finger has a negative id and no drag to read.
    FollowFinger(touches);
  }
  jstickPointer = Joystick::JoystickPointerId;
  cameraPointer = PointerId;
}

void FixedTouchField::FollowFinger(const std::vector<platform::Touch>& touches) {
  if (DebugText) DebugText->color = {1, 1, 1, 1};
  const int id = PointerId;
  auto touch = std::find_if(touches.begin(), touches.end(), [id](const auto& t) { return t.fingerId == id; });
  // A finger missing from the frame's touches has moved by nothing we can know.
  if (touch == touches.end()) {
    TouchDist = platform::Vector2(0, 0);
    return;
  }
  TouchDist = touch->position - PointerOld;
  PointerOld = touch->position;
}

void FixedTouchField::ShowDebugText(int touchCount) {
  if (!DebugText) return;
  DebugText->text = "Tf: " + std::to_string(PointerId.Get()) + "\nJs: " +
                    std::to_string(Joystick::JoystickPointerId.Get()) + "\nTouchCnt: " + std::to_string(touchCount);
}
