// The scale of a grid's cells on a desktop screen. Authored values only: nothing rearranges the
// interface by them yet.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

class GridGroupScaler : public platform::Behaviour {
 public:
  platform::Vector2 PcScale{1, 1};
};
