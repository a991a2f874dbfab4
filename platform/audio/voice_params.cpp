/*
 * Turns listener distance into gain by clamping it between the voice's two radii.
 */
#include "platform/audio/voice_params.h"

#include <algorithm>

namespace platform {

float DistanceGain(const VoiceParams& voice, float distance) {
  // The floor keeps d above zero, so lo / d stays finite even with a minDistance of 0.
  float lo = std::max(voice.minDistance, 0.001f);
  float hi = std::max(voice.maxDistance, lo);
  float d = std::clamp(distance, lo, hi);
  if (voice.rolloff == AudioRolloff::Linear) return hi == lo ? 1.0f : 1 - (d - lo) / (hi - lo);
  return lo / d;
}

}  // namespace platform
