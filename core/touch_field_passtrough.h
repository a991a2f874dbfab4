// Put on an on-screen button so the thumb that holds the button also turns the camera.
#pragma once

#include <optional>

#include "core/fixed_touch_field.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/ui/pointer_handlers.h"

class TouchFieldPasstrough : public platform::Behaviour,
                             public platform::PointerDownHandler,
                             public platform::PointerUpHandler {
 public:
  platform::Ref<FixedTouchField> touchfield;
  // The press this button passed on and that is still held.
  std::optional<platform::PointerEventData> cache;
  // The finger of that press, taken when it landed: by the time the button hides, the finger has
  // moved off the press position and the mouse has no finger of its own to look up.
  int cacheFingerId = -1;

  void OnPointerDown(const platform::PointerEventData& eventData) override;
  void OnPointerUp(const platform::PointerEventData& eventData) override;
  // A button hidden while held gets no release; this one hands the pad its release instead.
  void OnDisable() override;

 private:
  bool HasTouchField() const;
};
