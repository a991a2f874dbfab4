// Removes an object meant only for another kind of device. This build is the phone game's: objects
// marked for phones only stay, and those marked to go on phones are removed when created.
#pragma once

#include "platform/object/behaviour.h"

class PlatformDestroyer : public platform::Behaviour {
 public:
  // The desktop counterpart of DestroyOnMobile; a phone build leaves such objects alone.
  bool DestroyOnPc = false;
  bool DestroyOnMobile = false;

  void Awake() override;
};
