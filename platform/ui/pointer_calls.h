// Calls written in content that run when a pointer goes down on the object and when it lifts: for
// controls that act while held, such as a fire button or a pedal. A pointer that lifts off the
// object still counts as a release.
#pragma once

#include <vector>

#include "platform/object/behaviour.h"
#include "platform/ui/method_call.h"
#include "platform/ui/pointer_handlers.h"

namespace platform {

class PointerCalls : public Behaviour, public PointerDownHandler, public PointerUpHandler {
 public:
  std::vector<MethodCall> onDown;
  std::vector<MethodCall> onUp;

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
};

}  // namespace platform
