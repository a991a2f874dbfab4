// The audio of one world: its backend (recording stand-in until a device is opened), the master
// volume, the listener and the voices its sources play. Voices follow their sources each frame.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/clip_library.h"
#include "platform/object/ref.h"
#include "platform/object/world_system.h"

namespace platform {

class AudioSource;

class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  // After the frame's updates, so voices start where their objects ended up.
  int Order() const override { return 200; }
  void FrameEnd() override;

  // Switches to the device's output; false (and the recording backend kept) when there is none.
  bool OpenDevice();
  AudioBackend& Backend() { return *backend_; }

  float MasterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);

  ClipLibrary& Clips() { return clips_; }

  // Used by AudioSource.
  VoiceId Play(AudioSource& source, std::string_view clip, float volumeScale, bool oneShot);
  void StopVoice(VoiceId voice);
  bool IsPlaying(VoiceId voice) const;

 private:
  struct Voice {
    VoiceId id;
    Ref<AudioSource> source;
    float volumeScale;
    bool oneShot;
  };
  VoiceParams ParamsFor(const AudioSource& source, const Voice& voice) const;
  void UpdateListener();

  std::unique_ptr<AudioBackend> backend_;
  ClipLibrary clips_;
  float masterVolume_ = 1;
  std::vector<Voice> voices_;
};

}  // namespace platform
