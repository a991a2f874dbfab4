/*
 * Clicks and direct presses share one path, which does nothing while the button is not
 * interactable.
 */
#include "platform/ui/button.h"

#include "platform/object/game_object.h"

namespace platform {

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
  for (const MethodCall& call : onClickCalls) call.Invoke(gameObject().Name());
}

}  // namespace platform
