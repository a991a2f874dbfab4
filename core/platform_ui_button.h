// Where a button should sit on a desktop screen. Authored values only: nothing rearranges the
// interface by them yet.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

class PlatformUiButton : public platform::Behaviour {
 public:
  bool ForceExactPos = false;
  platform::Vector3 Move{0};
  bool setAnchor = false;
  platform::Vector3 anchorMin{0};
  platform::Vector3 anchorMax{0};
};
