// Plays voices on the default output device through OpenAL Soft. Distance attenuation is computed
// here (DistanceGain) rather than by OpenAL, so every source can use its own rolloff.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/audio/audio_backend.h"

namespace platform {

class OpenAlAudioBackend : public AudioBackend {
 public:
  // None, with an error line, when no device can be opened.
  static std::unique_ptr<OpenAlAudioBackend> Open();
  ~OpenAlAudioBackend() override;

  VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
  void Update(VoiceId voice, const VoiceParams& params) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  float Time(VoiceId voice) const override;
  void SetListener(Vector3 position, Quaternion rotation) override;
  void Advance(float) override {}

 private:
  OpenAlAudioBackend(void* device, void* context) : device_(device), context_(context) {}
  unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
  void Apply(unsigned source, const VoiceParams& params) const;

  void* device_;
  void* context_;
  Vector3 listenerPosition_{0};
  std::unordered_map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, unsigned>> buffers_;
  std::unordered_map<VoiceId, unsigned> sources_;
  VoiceId next_ = 1;
};

}  // namespace platform
