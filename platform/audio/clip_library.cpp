/*
 * Keeps recipes as JSON and synthesises a clip when Get is first asked for its name, then hands
 * out the cached clip. Load replaces the recipes and forgets the cached clips and the names
 * already reported.
 */
#include "platform/audio/clip_library.h"

#include "platform/audio/sound_synth.h"
#include "platform/base/log.h"
#include "platform/object/content.h"

namespace platform {

void ClipLibrary::LoadFromContent() {
  if (auto table = Content::ReadJson(kTable)) Load(*table);
}

void ClipLibrary::Load(const nlohmann::json& table) {
  clips_.clear();
  reported_.clear();
  // Emptied before the checks, so a malformed table leaves no sounds from the previous one.
  recipes_ = nlohmann::json::object();
  if (!table.is_object() || !table.contains("sounds") || !table["sounds"].is_object()) {
    Log::Error(std::string(kTable) + ": expected an object with \"sounds\"");
    return;
  }
  // A missing or non-integer rate keeps the current one; its range is checked when a sound is
  // synthesised.
  if (auto rate = table.find("sampleRate"); rate != table.end() && rate->is_number_integer()) {
    sampleRate_ = rate->get<int>();
  }
  recipes_ = table["sounds"];
}

std::shared_ptr<const AudioClip> ClipLibrary::Get(std::string_view name) {
  std::string key(name);
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  auto recipe = recipes_.find(key);
  if (recipe == recipes_.end()) {
    if (reported_.insert(key).second) Log::Error("no sound named \"" + key + "\" in " + kTable);
    return nullptr;
  }
  // Failures are not cached, so a wrong recipe is tried again on each request, though logged once.
  SynthResult made = SoundSynth::Synthesize(key, *recipe, sampleRate_);
  if (!made.clip) {
    if (reported_.insert(key).second) Log::Error(std::string(kTable) + ": sound \"" + key + "\": " + made.error);
    return nullptr;
  }
  auto clip = std::make_shared<const AudioClip>(std::move(*made.clip));
  clips_[key] = clip;
  return clip;
}

}  // namespace platform
