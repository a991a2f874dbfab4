// A widget that fires when a pointer presses and lifts on it while it is interactable.
#pragma once

#include <vector>

#include "platform/base/event.h"
#include "platform/ui/method_call.h"
#include "platform/ui/selectable.h"

namespace platform {

class Button : public Selectable, public PointerClickHandler {
 public:
  Event<> onClick;
  // The calls authored in content, made after onClick's handlers.
  std::vector<MethodCall> onClickCalls;

  void OnPointerClick(const PointerEventData& event) override;
  // Fires as a click would, for keyboard and tests.
  void Press();
};

}  // namespace platform
