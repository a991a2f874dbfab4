/*
 * Turns calls such as "tap this key" or "drag this finger" into input events queued on an
 * InputSystem. The mouse and finger positions kept here change when a call is made, not when its
 * event is applied, so calls for one pointer should be made in the order their frames will run.
 */
#include "platform/input/scripted_input.h"

namespace platform {

using Kind = InputEvent::Kind;

void ScriptedInput::PressKey(KeyCode key, int framesFromNow) {
  input_.Push(InputEvent::Key(Kind::KeyDown, key), framesFromNow);
}

void ScriptedInput::ReleaseKey(KeyCode key, int framesFromNow) {
  input_.Push(InputEvent::Key(Kind::KeyUp, key), framesFromNow);
}

void ScriptedInput::TapKey(KeyCode key, int holdFrames, int framesFromNow) {
  PressKey(key, framesFromNow);
  // At least one frame lies between press and release, even for a hold of 0 or less.
  ReleaseKey(key, framesFromNow + std::max(holdFrames, 1));
}

void ScriptedInput::Type(std::string text, int framesFromNow) {
  InputEvent e;
  e.kind = Kind::Text;
  e.text = std::move(text);
  input_.Push(std::move(e), framesFromNow);
}

void ScriptedInput::MoveMouse(Vector2 to, int framesFromNow) {
  // The delta runs from the last queued position, so several moves queued for one frame add up to
  // the whole path.
  input_.Push(InputEvent::Move(to, to - mouse_), framesFromNow);
  mouse_ = to;
}

void ScriptedInput::PressMouse(int button, int framesFromNow) {
  input_.Push(InputEvent::Mouse(Kind::MouseDown, button, mouse_), framesFromNow);
}

void ScriptedInput::ReleaseMouse(int button, int framesFromNow) {
  input_.Push(InputEvent::Mouse(Kind::MouseUp, button, mouse_), framesFromNow);
}

void ScriptedInput::TouchDown(int finger, Vector2 at, int framesFromNow) {
  input_.Push(InputEvent::Finger(Kind::TouchDown, finger, at), framesFromNow);
  fingers_[finger] = at;
}

void ScriptedInput::TouchMove(int finger, Vector2 to, int framesFromNow) {
  input_.Push(InputEvent::Finger(Kind::TouchMove, finger, to), framesFromNow);
  fingers_[finger] = to;
}

void ScriptedInput::TouchUp(int finger, int framesFromNow) {
  // The finger lifts where its last queued move leaves it.
  input_.Push(InputEvent::Finger(Kind::TouchUp, finger, fingers_[finger]), framesFromNow);
  fingers_.erase(finger);
}

void ScriptedInput::Drag(int finger, Vector2 to, int frames, int framesFromNow) {
  frames = std::max(frames, 1);
  // Read before the loop, because each TouchMove overwrites the stored position.
  const Vector2 from = fingers_[finger];
  for (int i = 1; i <= frames; ++i) {
    // From x 100 to 130 in 3 frames this queues 110, 120 and 130 at offsets f, f + 1 and f + 2;
    // the last step has factor 1 and ends on `to`.
    TouchMove(finger, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)), framesFromNow + i - 1);
  }
}

}  // namespace platform
