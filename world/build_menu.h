// The block and material catalogue of building. Only opening and closing its two menus exist so far:
// child 0 of its object is the block menu, child 1 the material menu.
#pragma once

#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class BuildMenu : public platform::NetworkBehaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<BuildMenu>> instance;

  // Flips the block menu and closes the material menu.
  void ToggleMenu();
  // Flips the material menu and closes the block menu.
  void ToggleMaterialMenu();

  void Awake() override;

 private:
  void Toggle(int open, int close);
};
