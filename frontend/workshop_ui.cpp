/*
 * Flips the first child's own active flag; without children nothing happens.
 */
#include "frontend/workshop_ui.h"

#include "platform/object/game_object.h"

void WorkshopUi::ToggleUi() {
  if (platform::Transform* panel = transform().GetChild(0)) {
    panel->gameObject().SetActive(!panel->gameObject().ActiveSelf());
  }
}
