/*
 * Finds a pointer event's finger by position: the squared limit of 1e-10 accepts a touch within
 * 1e-5, and otherwise the event's own id stands.
 */
#include "core/finger_id.h"

#include "platform/input/input.h"

int FingerIdOf(const std::vector<platform::Touch>& touches, const platform::PointerEventData& event) {
  for (const platform::Touch& t : touches) {
    const platform::Vector2 d = t.position - event.position;
    if (d.x * d.x + d.y * d.y < 1e-10f) return t.fingerId;
  }
  return event.pointerId;
}

int FingerIdOf(const platform::PointerEventData& event) { return FingerIdOf(platform::Input::Touches(), event); }
