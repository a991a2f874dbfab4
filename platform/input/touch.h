// One finger on the screen, as seen in the current frame. Positions are pixels from the bottom-left.
#pragma once

#include "platform/base/math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0};
  Vector2 deltaPosition{0};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace platform
