// A sound held in memory as mono samples in -1..1; the game's clips are synthesised from recipes.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct AudioClip {
  std::string name;
  int sampleRate = 22050;
  std::vector<float> samples;

  float Length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

}  // namespace platform
