// The master volume: the slider inside this object takes the stored "Volume" when the object is
// created, so the volume applies as the scene starts, before the settings panel is ever opened.
#pragma once

#include "platform/object/behaviour.h"

class VolumeSlider : public platform::Behaviour {
 public:
  // The slider's change event: stores "Volume" and sets the master volume.
  void UpdateVolume(float volume);

  void Awake() override;
};
