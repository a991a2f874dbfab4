// Builds a clip from a short recipe: layers of noise bursts, tones and sweeps, each shaped by an
// envelope and an optional low-pass filter, mixed together.
//
//   {"gain": 1, "layers": [{"source": "noise", "duration": 0.3, "gain": 0.8,
//                           "envelope": {"attack": 0.001, "decay": 0.25, "sustain": 0},
//                           "lowpass": {"from": 6000, "to": 800}},
//                          {"source": "sweep", "waveform": "sine", "frequency": 160, "to": 50,
//                           "duration": 0.2, "delay": 0.01}]}
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/audio/audio_clip.h"

namespace platform {

struct SynthResult {
  std::optional<AudioClip> clip;
  std::string error;  // what is wrong with the recipe, when there is no clip
};

class SoundSynth {
 public:
  // Recipes longer than this are refused: a typo in a duration should not eat memory.
  static constexpr float kMaxSeconds = 10;

  static SynthResult Synthesize(const std::string& name, const nlohmann::json& recipe, int sampleRate);
};

}  // namespace platform
