// Objects that belong only on a desktop screen. Authored values only: nothing rearranges the
// interface by them yet.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

class PlatformUiToggler : public platform::Behaviour {
 public:
  std::vector<platform::Ref<platform::GameObject>> Desktop;
  bool State = true;
};
