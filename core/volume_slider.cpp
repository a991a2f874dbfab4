/*
 * Awake passes the stored volume, or 1 if there is none, to the slider and the audio system, and
 * UpdateVolume does the same for later changes, storing them too; both clamp to 0..1.
 */
#include "core/volume_slider.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/object/world.h"
#include "platform/store/preference_store.h"
#include "platform/ui/slider.h"

namespace {

constexpr const char* kKey = "Volume";

}  // namespace

void VolumeSlider::Awake() {
  const float volume = std::clamp(platform::PreferenceStore::Default().GetFloat(kKey, 1), 0.0f, 1.0f);
  // Set without notifying, so loading does not trigger the change event.
  if (platform::Slider* slider = GetComponentInChildren<platform::Slider>(true)) slider->SetValueWithoutNotify(volume);
  GetWorld().GetSystem<platform::AudioSystem>().SetMasterVolume(volume);
}

void VolumeSlider::UpdateVolume(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  platform::PreferenceStore::Default().SetFloat(kKey, volume);
  GetWorld().GetSystem<platform::AudioSystem>().SetMasterVolume(volume);
}
