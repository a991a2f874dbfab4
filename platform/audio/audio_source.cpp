/*
 * Holds the voice ids of one source and leaves the playing to the world's AudioSystem. Play
 * replaces the main voice, one-shots gather beside it, and disabling the source stops them all. An
 * id of 0 means there is no main voice.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/object/world.h"

namespace platform {

void AudioSource::Play() {
  AudioSystem& audio = GetWorld().GetSystem<AudioSystem>();
  audio.StopVoice(main_);
  // A disabled source still loses its old voice, but starts no new one.
  main_ = IsActiveAndEnabled() ? audio.Play(*this, clip, 1, false) : 0;
}

void AudioSource::Stop() {
  GetWorld().GetSystem<AudioSystem>().StopVoice(main_);
  main_ = 0;
}

void AudioSource::PlayOneShot(std::string_view oneShotClip, float volumeScale) {
  if (!IsActiveAndEnabled()) return;
  AudioSystem& audio = GetWorld().GetSystem<AudioSystem>();
  // Ids of finished shots are dropped here, so the list does not grow with every shot fired.
  std::erase_if(oneShots_, [&](VoiceId v) { return !audio.IsPlaying(v); });
  if (VoiceId v = audio.Play(*this, oneShotClip, volumeScale, true)) oneShots_.push_back(v);
}

bool AudioSource::IsPlaying() const { return main_ && GetWorld().GetSystem<AudioSystem>().IsPlaying(main_); }

float AudioSource::Time() const { return IsPlaying() ? GetWorld().GetSystem<AudioSystem>().Backend().Time(main_) : 0; }

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  // Nothing plays in a world without audio; do not create it while the world is torn down.
  if (AudioSystem* audio = GetWorld().FindSystem<AudioSystem>()) {
    audio->StopVoice(main_);
    for (VoiceId v : oneShots_) audio->StopVoice(v);
  }
  main_ = 0;
  oneShots_.clear();
}

}  // namespace platform
