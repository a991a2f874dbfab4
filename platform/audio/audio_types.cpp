/*
 * Registers the rolloff enum's names, then the source component with the fields listed for it,
 * then the listener component by name with no fields.
 */
#include "platform/audio/audio_types.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/object/type_registry.h"

namespace platform {

void RegisterAudioTypes(TypeRegistry& r) {
  r.Enum<AudioRolloff>({"Logarithmic", "Linear"});
  RUBBLE_COMPONENT(r, AudioSource, clip, volume, pitch, loop, playOnAwake, mute, spatialBlend, minDistance,
                   maxDistance, rolloffMode);
  r.Component<AudioListener>("AudioListener");
}

}  // namespace platform
