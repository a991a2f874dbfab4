// Clips the graphics below it to its rectangle, for drawing and for pointers: a scroll view's
// viewport.
#pragma once

#include "platform/object/behaviour.h"

namespace platform {

class RectMask : public Behaviour {};

}  // namespace platform
