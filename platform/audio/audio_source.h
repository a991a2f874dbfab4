// Plays clips from its object's position: one main clip (Play, Stop, loop) and any number of
// overlapping one-shots.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/object/behaviour.h"

namespace platform {

class AudioSource : public Behaviour {
 public:
  std::string clip;  // a sound of content/tables/sounds.json
  float volume = 1;  // above 1 makes it louder
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  float spatialBlend = 0;
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloff rolloffMode = AudioRolloff::Logarithmic;

  void Play();
  void Stop();
  void PlayOneShot(std::string_view oneShotClip, float volumeScale = 1);
  // Whether the main clip plays.
  bool IsPlaying() const;
  float Time() const;  // seconds into the main clip

  void OnEnable() override;
  void OnDisable() override;

 private:
  VoiceId main_ = 0;
  std::vector<VoiceId> oneShots_;
};

}  // namespace platform
