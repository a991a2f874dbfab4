#include "frontend/server_browser.h"

#include "platform/object/game_object.h"

void ServerBrowser::ToggleView() {
  if (platform::Transform* panel = transform().GetChild(0)) {
    panel->gameObject().SetActive(!panel->gameObject().ActiveSelf());
  }
}
