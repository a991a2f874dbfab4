/*
 * Simulates voices as timers: Start logs the play and adds an entry, Advance moves its clock, and
 * the entry's presence in the map is what counts as playing. The play log outlives the voices
 * until it is cleared.
 */
#include "platform/audio/null_audio_backend.h"

#include <cmath>

namespace platform {

VoiceId NullAudioBackend::Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
  if (!clip) return 0;
  plays_.push_back({clip->name, params});
  VoiceId id = next_++;
  voices_[id] = {clip->Length(), 0, params};
  return id;
}

void NullAudioBackend::Update(VoiceId voice, const VoiceParams& params) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.params = params;
}

void NullAudioBackend::Stop(VoiceId voice) { voices_.erase(voice); }

bool NullAudioBackend::IsPlaying(VoiceId voice) const { return voices_.count(voice) > 0; }

float NullAudioBackend::Time(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0.0f : it->second.time;
}

std::vector<VoiceParams> NullAudioBackend::Playing() const {
  std::vector<VoiceParams> playing;
  for (const auto& [id, voice] : voices_) playing.push_back(voice.params);
  return playing;
}

void NullAudioBackend::SetListener(Vector3 position, Quaternion) { listenerPosition_ = position; }

void NullAudioBackend::Advance(float seconds) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    // Pitch scales the clock: 0.1 s at pitch 2 moves 0.2 s. A negative pitch counts as zero and
    // holds the voice in place.
    v.time += seconds * std::max(v.params.pitch, 0.0f);
    if (v.time < v.length) {
      ++it;
    } else if (v.params.loop && v.length > 0) {
      // Keeps the overshoot: time 1.2 in a 0.5 s clip becomes 0.2. The length check above avoids
      // fmod by zero, which gives NaN.
      v.time = std::fmod(v.time, v.length);
      ++it;
    } else {
      it = voices_.erase(it);
    }
  }
}

}  // namespace platform
