// Which finger a UI pointer event belongs to. The UI numbers the mouse apart from the fingers, so
// the touch controls look the event's position up in the frame's touches: a mouse that emulates a
// finger then holds a control under that finger's id, as a real finger would.
#pragma once

#include <vector>

#include "platform/input/touch.h"
#include "platform/ui/pointer_handlers.h"

// The finger id of the first touch at the event's position, or the event's own pointer id.
int FingerIdOf(const std::vector<platform::Touch>& touches, const platform::PointerEventData& event);
// The same against the current world's touches.
int FingerIdOf(const platform::PointerEventData& event);
