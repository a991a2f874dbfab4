// The pause panel of a game scene: the first child of its object, holding "save map" (shown to the
// host in Building mode) and "resume". The game keeps running while it is open.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class PauseMenu : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<PauseMenu>> instance;

  platform::Ref<platform::GameObject> saveButton;

  // Flips the panel; an opened panel shows the save button only to the host in Building mode.
  void ResumeOrPauseButton();
  // Saves the current map. Saved: "Map saved succesfully" on the HUD for 2 s, then an interstitial
  // advertisement. Not written: "Map could not be saved", and no advertisement.
  void SaveMap();

  void Awake() override;
};
