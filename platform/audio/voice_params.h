// What a backend needs to play one voice: where it is and how loud, fast and wide it sounds.
#pragma once

#include "platform/base/math.h"

namespace platform {

enum class AudioRolloff { Logarithmic, Linear };

struct VoiceParams {
  Vector3 position{0};
  float volume = 1;  // the source's volume times a one-shot's scale times the master volume
  float pitch = 1;
  bool loop = false;
  float spatialBlend = 0;  // 0 plays flat, 1 fully positioned
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
};

// The gain a positioned voice has at `distance` from the listener: full inside minDistance, then
// falling as 1/distance (logarithmic) or in a straight line to zero (linear) until maxDistance.
float DistanceGain(const VoiceParams& voice, float distance);

}  // namespace platform
