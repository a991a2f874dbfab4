#include "frontend/server_browser.h"

#include "platform/object/game_object.h"

void ServerBrowser::ToggleView() {
  if (platform::Transform* panel = transform().GetChild(0)) {
    panel->gameObject().SetActive(!panel->gameObject().ActiveSelf());
  }
}

void ServerBrowser::EnableConnectionScreen(std::string_view text, bool cancelButton) {
  platform::Text* screen = ConnectigScreen.Get();
  if (!screen) return;
  screen->text = std::string(text);
  if (platform::Transform* cancel = screen->transform().GetChild(0)) cancel->gameObject().SetActive(cancelButton);
  screen->gameObject().SetActive(true);
}

void ServerBrowser::DisableConnectionScreen() {
  if (platform::Text* screen = ConnectigScreen.Get()) screen->gameObject().SetActive(false);
}
