// One thing the platform (or a test script) reports; the input system turns them into per-frame state.
#pragma once

#include <string>

#include "platform/base/math.h"
#include "platform/input/key_code.h"

namespace platform {

struct InputEvent {
  enum class Kind { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, MouseWheel, TouchDown, TouchMove, TouchUp, Text, FocusLost };
  Kind kind = Kind::KeyDown;
  KeyCode key = KeyCode::None;
  int button = 0;  // mouse: 0 left, 1 right, 2 middle
  int finger = 0;
  Vector2 position{0};  // pixels from the bottom-left
  Vector2 delta{0};     // mouse motion, or wheel steps
  std::string text;

  static InputEvent Key(Kind kind, KeyCode key) { return {kind, key, 0, 0, {}, {}, {}}; }
  static InputEvent Mouse(Kind kind, int button, Vector2 at) { return {kind, KeyCode::None, button, 0, at, {}, {}}; }
  static InputEvent Move(Vector2 at, Vector2 delta) { return {Kind::MouseMove, KeyCode::None, 0, 0, at, delta, {}}; }
  static InputEvent Finger(Kind kind, int finger, Vector2 at) { return {kind, KeyCode::None, 0, finger, at, {}, {}}; }
};

}  // namespace platform
