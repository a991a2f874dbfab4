// The game's sounds by name, synthesised on first use from content/tables/sounds.json:
//   {"sampleRate": 22050, "sounds": {"Shot": <recipe>, ...}}   (recipes: SoundSynth)
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_clip.h"

namespace platform {

class ClipLibrary {
 public:
  static constexpr const char* kTable = "tables/sounds.json";

  // Reads the table from content; an unreadable table leaves the library empty, with an error line.
  void LoadFromContent();
  void Load(const nlohmann::json& table);

  // None, with one error line per name, when there is no such sound or its recipe is wrong.
  std::shared_ptr<const AudioClip> Get(std::string_view name);
  bool Has(std::string_view name) const { return recipes_.contains(std::string(name)); }

 private:
  int sampleRate_ = 22050;
  nlohmann::json recipes_ = nlohmann::json::object();
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::unordered_set<std::string> reported_;
};

}  // namespace platform
