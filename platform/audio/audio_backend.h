// Where voices are played: OpenAL on a real device, or a recording stand-in for tests.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/voice_params.h"

namespace platform {

using VoiceId = std::uint64_t;  // 0 names no voice

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // 0 when the voice cannot start.
  virtual VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) = 0;
  virtual void Update(VoiceId voice, const VoiceParams& params) = 0;
  // Stops the voice and frees what it held.
  virtual void Stop(VoiceId voice) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual float Time(VoiceId voice) const = 0;  // seconds into the clip
  virtual void SetListener(Vector3 position, Quaternion rotation) = 0;
  // Called once a frame with the real time that passed.
  virtual void Advance(float seconds) = 0;
};

}  // namespace platform
