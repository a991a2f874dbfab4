// Drives a world's input from a test, through the same events a window delivers: keys, the
// mouse, and any number of fingers. Each call takes effect at the start of the frame
// `framesFromNow` frames ahead (0: the next frame the world steps).
#pragma once

#include <map>
#include <string>

#include "platform/input/input_system.h"

namespace platform {

class ScriptedInput {
 public:
  explicit ScriptedInput(InputSystem& input) : input_(input) {}

  void PressKey(KeyCode key, int framesFromNow = 0);
  void ReleaseKey(KeyCode key, int framesFromNow = 0);
  // Down now, up `holdFrames` frames later.
  void TapKey(KeyCode key, int holdFrames = 1, int framesFromNow = 0);
  void Type(std::string text, int framesFromNow = 0);

  void MoveMouse(Vector2 to, int framesFromNow = 0);
  void PressMouse(int button = 0, int framesFromNow = 0);
  void ReleaseMouse(int button = 0, int framesFromNow = 0);

  void TouchDown(int finger, Vector2 at, int framesFromNow = 0);
  void TouchMove(int finger, Vector2 to, int framesFromNow = 0);
  void TouchUp(int finger, int framesFromNow = 0);
  // Moves a finger that is down to `to` in `frames` equal steps, one a frame, from `framesFromNow` on.
  void Drag(int finger, Vector2 to, int frames, int framesFromNow = 0);

 private:
  InputSystem& input_;
  Vector2 mouse_{0};
  std::map<int, Vector2> fingers_;  // where each finger will be once the queued moves are applied
};

}  // namespace platform
