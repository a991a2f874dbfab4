// The online server browser. Only what the session calls exists so far.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class ServerBrowser : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<ServerBrowser>> instance;

  // Hides the chosen-lobby window; the window comes with the browser's issue.
  void CloseChosenServerWindow(bool) {}

  // Flips the list panel (the first child); the list itself comes with the browser's issue.
  void ToggleView();

  void Awake() override { instance = this; }
};
