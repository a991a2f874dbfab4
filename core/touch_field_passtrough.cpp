#include "core/touch_field_passtrough.h"

#include "core/finger_id.h"
#include "platform/base/log.h"
#include "platform/object/game_object.h"

bool TouchFieldPasstrough::HasTouchField() const {
  if (touchfield) return true;
  platform::Log::Limited(platform::LogLevel::Warning, "TouchFieldPasstrough",
                         "The TouchFieldPasstrough on " + gameObject().Name() + " has no touch field to feed");
  return false;
}

void TouchFieldPasstrough::OnPointerDown(const platform::PointerEventData& eventData) {
  if (HasTouchField()) touchfield->OnPointerDown(eventData);
  cache = eventData;
  cacheFingerId = FingerIdOf(eventData);
}

void TouchFieldPasstrough::OnPointerUp(const platform::PointerEventData& eventData) {
  if (HasTouchField()) touchfield->OnPointerUp(eventData);
  // A press already released must not release the pad later, when another finger may hold it
  // under the same id.
  cache.reset();
}

void TouchFieldPasstrough::OnDisable() {
  if (cache && touchfield) touchfield->ReleaseFinger(cacheFingerId);
  cache.reset();
}
