// A computed path: its corners from the start to where it ends, and whether it reaches the goal.
#pragma once

#include <vector>

#include "platform/base/math.h"

namespace platform {

enum class NavPathStatus { Complete = 0, Partial = 1, Invalid = 2 };

struct NavPath {
  std::vector<Vector3> corners;
  NavPathStatus status = NavPathStatus::Invalid;

  void Clear() {
    corners.clear();
    status = NavPathStatus::Invalid;
  }
};

}  // namespace platform
