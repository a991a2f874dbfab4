/*
 * Maps each voice to one OpenAL source and each clip to one shared buffer. Start uploads the clip
 * if needed, configures a source through Apply and plays it; Update runs Apply again with new
 * parameters. Apply reads the stored listener position, so SetListener must come before it for
 * distances to be right. Sources stay allocated after their sound ends, until Stop or the
 * destructor deletes them.
 */
#include "platform/audio/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <vector>

#include "platform/base/log.h"

namespace platform {
namespace {

// OpenAL's space is right-handed with -Z forward; ours is left-handed with +Z forward.
Vector3 ToAl(Vector3 v) { return {v.x, v.y, -v.z}; }

// Bounds OpenAL accepts; louder than 1 is allowed, as sources may ask for it.
constexpr float kMaxGain = 16;
// A pitch of zero or less is raised to this, so such a voice creeps along and does not stop.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 8;

}  // namespace

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::Open() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    Log::Error("cannot open an audio output device; sound stays off");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  // Cleanup runs in reverse order of creation, since a device cannot be closed while it still has
  // a context.
  if (!context || !alcMakeContextCurrent(context)) {
    Log::Error("cannot create an OpenAL context; sound stays off");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // Turns off OpenAL's own attenuation, which would otherwise be applied on top of the gain
  // computed in Apply.
  alDistanceModel(AL_NONE);
  Log::Info(std::string("audio output opened: ") + alcGetString(device, ALC_DEVICE_SPECIFIER));
  return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(device, context));
}

// Sources go before buffers because OpenAL refuses to delete a buffer still attached to a source.
// Both need the context, so it is released after them and the device last.
OpenAlAudioBackend::~OpenAlAudioBackend() {
  for (const auto& [id, source] : sources_) {
    alSourceStop(source);
    alDeleteSources(1, &source);
  }
  for (const auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.second);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// Buffers are cached by clip address. Each entry also holds the shared pointer, which keeps the
// clip alive so that its address cannot be reused by a different clip. Entries stay until the
// backend is destroyed.
unsigned OpenAlAudioBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.second;
  std::vector<std::int16_t> pcm(clip->samples.size());
  // Clamped before scaling, so a sample of 1.5 becomes 32767 and does not overflow 16 bits.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(Clamp(clip->samples[i], -1, 1) * 32767);
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
               clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    Log::Error("cannot upload the sound " + clip->name);
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  buffers_[clip.get()] = {clip, buffer};
  return buffer;
}

void OpenAlAudioBackend::Apply(unsigned source, const VoiceParams& p) const {
  float gain = p.volume;
  if (p.spatialBlend > 0) {
    // The blend fades attenuation in: with a distance gain of 0.2 and a blend of 0.5, the volume
    // is multiplied by 0.6.
    gain *= Lerp(1.0f, DistanceGain(p, Distance(p.position, listenerPosition_)), Clamp01(p.spatialBlend));
  }
  // This limit defaults to 1 on a new source and would cap louder gains, so it is raised first.
  alSourcef(source, AL_MAX_GAIN, kMaxGain);
  alSourcef(source, AL_GAIN, Clamp(gain, 0, kMaxGain));
  alSourcef(source, AL_PITCH, Clamp(p.pitch, kMinPitch, kMaxPitch));
  alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  // A flat voice sits on the listener; a partly positioned one is pulled toward it.
  bool flat = p.spatialBlend <= 0;
  // In relative mode the zero position means the listener itself, so a flat voice stays centred as
  // the listener moves.
  alSourcei(source, AL_SOURCE_RELATIVE, flat ? AL_TRUE : AL_FALSE);
  // With the listener at x 0, the source at x 10 and a blend of 0.5, the sound comes from x 5,
  // while the gain above still uses the full distance of 10.
  Vector3 at = flat ? Vector3(0) : Lerp(listenerPosition_, p.position, Clamp01(p.spatialBlend));
  Vector3 al = flat ? Vector3(0) : ToAl(at);
  alSource3f(source, AL_POSITION, al.x, al.y, al.z);
}

VoiceId OpenAlAudioBackend::Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
  if (!clip || clip->samples.empty()) return 0;
  ALuint buffer = BufferFor(clip);
  if (buffer == 0) return 0;
  ALuint source = 0;
  alGenSources(1, &source);
  // Sources are a limited resource, so running out is treated as ordinary: the sound is dropped
  // and 0 returned.
  if (alGetError() != AL_NO_ERROR) {
    Log::Limited(LogLevel::Warning, "openal-sources", "no OpenAL source is free; a sound is skipped");
    return 0;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  // Applied before playing, so the sound does not begin at default volume and position.
  Apply(source, params);
  alSourcePlay(source);
  // Ids come from a counter and not from OpenAL's source names, which can be reused after
  // deletion, so a stale id does not reach a newer voice.
  VoiceId id = next_++;
  sources_[id] = source;
  return id;
}

void OpenAlAudioBackend::Update(VoiceId voice, const VoiceParams& params) {
  if (auto it = sources_.find(voice); it != sources_.end()) Apply(it->second, params);
}

void OpenAlAudioBackend::Stop(VoiceId voice) {
  auto it = sources_.find(voice);
  if (it == sources_.end()) return;
  alSourceStop(it->second);
  alDeleteSources(1, &it->second);
  sources_.erase(it);
}

bool OpenAlAudioBackend::IsPlaying(VoiceId voice) const {
  auto it = sources_.find(voice);
  if (it == sources_.end()) return false;
  ALint state = 0;
  alGetSourcei(it->second, AL_SOURCE_STATE, &state);
  // Turns false when a sound runs out, though its source still exists at that point.
  return state == AL_PLAYING;
}

float OpenAlAudioBackend::Time(VoiceId voice) const {
  auto it = sources_.find(voice);
  if (it == sources_.end()) return 0;
  ALfloat seconds = 0;
  alGetSourcef(it->second, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void OpenAlAudioBackend::SetListener(Vector3 position, Quaternion rotation) {
  // Kept in game space, where Apply measures distances; the z flip is for values handed to OpenAL.
  // Gains already set do not change until the next Update.
  listenerPosition_ = position;
  Vector3 p = ToAl(position);
  Vector3 forward = ToAl(rotation * axis::Forward);
  Vector3 up = ToAl(rotation * axis::Up);
  const ALfloat orientation[] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
  alListener3f(AL_POSITION, p.x, p.y, p.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace platform
