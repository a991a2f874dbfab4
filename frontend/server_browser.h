// The online server browser. Only what the session and the lobby room call exists so far.
#pragma once

#include <string_view>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/ui/text.h"

class ServerBrowser : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<ServerBrowser>> instance;
  // The connection screen's text; its first child is the cancel button.
  platform::Ref<platform::Text> ConnectigScreen;

  // Hides the chosen-lobby window; the window comes with the browser's issue.
  void CloseChosenServerWindow(bool) {}

  // Flips the list panel (the first child); the list itself comes with the browser's issue.
  void ToggleView();

  // Shows the connection screen with `text` (already localised), with or without its cancel button.
  void EnableConnectionScreen(std::string_view text, bool cancelButton);
  void DisableConnectionScreen();

  void Awake() override { instance = this; }
};
