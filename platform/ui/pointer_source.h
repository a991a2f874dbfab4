// Where the UI reads its pointers each frame: the mouse and every finger on the screen. The input
// module feeds it from the devices; tests drive a ScriptedPointers.
#pragma once

#include <vector>

#include "platform/base/math.h"

namespace platform {

struct PointerSample {
  static constexpr int kMouse = -1;
  int id = kMouse;   // the mouse, or a finger's touch id
  Vector2 position;  // pixels from the screen's lower-left corner
  bool down = false;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;  // a tap may press and release in one frame
  Vector2 scrollDelta{0};
};

class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // The pointers present this frame, read once per frame. A finger is present while it touches
  // and in the frame it lifts; a pointer that is no longer listed is cancelled.
  virtual std::vector<PointerSample> Pointers() = 0;
};

}  // namespace platform
