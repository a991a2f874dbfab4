// The scale a widget should take on a desktop screen. Authored values only: nothing rearranges the
// interface by them yet.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

class PlatformUiScaler : public platform::Behaviour {
 public:
  platform::Vector3 Scale{0};
};
