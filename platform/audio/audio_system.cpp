/*
 * Turns play requests into backend voices and keeps a list that ties each voice id to the source
 * it came from. Play looks up the clip, starts it with parameters computed from the source and
 * remembers the id. FrameEnd advances the backend, moves the listener, drops voices that ended or
 * lost their source and sends fresh parameters to the rest. OpenDevice swaps the backend under all
 * of this.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/openal_audio_backend.h"
#include "platform/base/log.h"
#include "platform/object/world.h"

namespace platform {

AudioSystem::AudioSystem(World& world) : WorldSystem(world), backend_(std::make_unique<NullAudioBackend>()) {
  clips_.LoadFromContent();
}

AudioSystem::~AudioSystem() {
  for (const Voice& v : voices_) backend_->Stop(v.id);
}

bool AudioSystem::OpenDevice() {
  auto device = OpenAlAudioBackend::Open();
  if (!device) return false;
  // Ids belong to the backend that issued them, so sounds in progress are cut here and not carried
  // over to the device.
  for (const Voice& v : voices_) backend_->Stop(v.id);
  voices_.clear();
  backend_ = std::move(device);
  return true;
}

void AudioSystem::SetMasterVolume(float volume) {
  // The negated comparison also catches NaN, which volume < 0 would let through.
  if (!(volume >= 0)) {
    Log::Warning("ignoring a master volume that is not a number of zero or more");
    return;
  }
  masterVolume_ = volume;
}

VoiceParams AudioSystem::ParamsFor(const AudioSource& source, const Voice& voice) const {
  VoiceParams p;
  p.position = source.transform().Position();
  // Volume 0.5, scale 0.5 and master 0.8 give 0.2. A muted voice keeps running at zero, so
  // unmuting resumes it mid-clip.
  p.volume = source.mute ? 0 : source.volume * voice.volumeScale * masterVolume_;
  p.pitch = source.pitch;
  p.loop = !voice.oneShot && source.loop;
  p.spatialBlend = Clamp01(source.spatialBlend);
  p.minDistance = source.minDistance;
  p.maxDistance = source.maxDistance;
  p.rolloff = source.rolloffMode;
  return p;
}

VoiceId AudioSystem::Play(AudioSource& source, std::string_view clip, float volumeScale, bool oneShot) {
  std::shared_ptr<const AudioClip> found = clips_.Get(clip);
  if (!found) return 0;
  // The backend may work out loudness from the listener's position inside Start, so that position
  // must be current first.
  UpdateListener();
  Voice voice{0, source, volumeScale, oneShot};
  voice.id = backend_->Start(found, ParamsFor(source, voice));
  if (voice.id) voices_.push_back(voice);
  return voice.id;
}

void AudioSystem::StopVoice(VoiceId voice) {
  if (voice == 0) return;
  backend_->Stop(voice);
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool AudioSystem::IsPlaying(VoiceId voice) const { return voice != 0 && backend_->IsPlaying(voice); }

void AudioSystem::UpdateListener() {
  if (auto* listener = world().FindObjectOfType<AudioListener>()) {
    backend_->SetListener(listener->transform().Position(), listener->transform().Rotation());
  }
}

void AudioSystem::FrameEnd() {
  // Advancing first lets voices that run out this frame be dropped by the sweep below.
  backend_->Advance(world().GetClock().unscaledDeltaTime);
  UpdateListener();
  std::erase_if(voices_, [this](const Voice& v) {
    AudioSource* source = v.source.Get();
    if (!source || !backend_->IsPlaying(v.id)) {
      // A finished voice still needs Stop, which releases what the backend holds for it.
      backend_->Stop(v.id);
      return true;
    }
    backend_->Update(v.id, ParamsFor(*source, v));
    return false;
  });
}

}  // namespace platform
