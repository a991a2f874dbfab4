// The size of the current world's screen in pixels: the window's drawable area, or the
// renderer's headless size.
#pragma once

namespace platform {

class Screen {
 public:
  static int Width();
  static int Height();
};

}  // namespace platform
