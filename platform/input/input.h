// Game code's view of the current world's input; see InputSystem for the rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_system.h"

namespace platform {

// Passes each call on to the input system of the current world and keeps no state itself. The
// world is looked up anew every time, so the same game code reads another world's input once that
// one is current, and a world must be current whenever a method is called. Settings such as the
// cursor lock are likewise stored per world.
class Input {
 public:
  static bool GetKey(KeyCode key) { return System().GetKey(key); }
  static bool GetKeyDown(KeyCode key) { return System().GetKeyDown(key); }
  static bool GetKeyUp(KeyCode key) { return System().GetKeyUp(key); }
  static bool AnyKey() { return System().AnyKey(); }
  static bool AnyKeyDown() { return System().AnyKeyDown(); }
  static Vector2 MousePosition() { return System().MousePosition(); }
  static Vector2 MouseScrollDelta() { return System().MouseScrollDelta(); }
  static bool GetMouseButton(int button) { return System().GetMouseButton(button); }
  static bool GetMouseButtonDown(int button) { return System().GetMouseButtonDown(button); }
  static bool GetMouseButtonUp(int button) { return System().GetMouseButtonUp(button); }
  static float GetAxis(std::string_view name) { return System().GetAxis(name); }
  static int TouchCount() { return System().TouchCount(); }
  static Touch GetTouch(int index) { return System().GetTouch(index); }
  // The list belongs to the input system and changes when the next frame begins; copy what must
  // last longer.
  static const std::vector<Touch>& Touches() { return System().Touches(); }
  static bool TouchSupported() { return System().TouchSupported(); }
  static const std::string& InputString() { return System().InputString(); }
  static CursorLockMode CursorLock() { return System().CursorLock(); }
  static void SetCursorLock(CursorLockMode mode) { System().SetCursorLock(mode); }
  static bool CursorVisible() { return System().CursorVisible(); }
  static void SetCursorVisible(bool visible) { System().SetCursorVisible(visible); }

  static InputSystem& System();
};

}  // namespace platform
