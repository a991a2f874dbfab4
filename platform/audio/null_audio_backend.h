// Plays nothing, but keeps time for every voice and records every play, so tests can assert what
// the game played, where, how loud and at which pitch.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace platform {

struct AudioPlayRecord {
  std::string clip;
  VoiceParams params;
};

class NullAudioBackend : public AudioBackend {
 public:
  VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
  void Update(VoiceId voice, const VoiceParams& params) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  float Time(VoiceId voice) const override;
  void SetListener(Vector3 position, Quaternion rotation) override;
  void Advance(float seconds) override;

  const std::vector<AudioPlayRecord>& Plays() const { return plays_; }
  void ClearPlays() { plays_.clear(); }
  Vector3 ListenerPosition() const { return listenerPosition_; }
  int PlayingCount() const { return static_cast<int>(voices_.size()); }
  // The current parameters of every playing voice.
  std::vector<VoiceParams> Playing() const;

 private:
  struct Voice {
    float length = 0;
    float time = 0;
    VoiceParams params;
  };
  std::vector<AudioPlayRecord> plays_;
  std::unordered_map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
  Vector3 listenerPosition_{0};
};

}  // namespace platform
