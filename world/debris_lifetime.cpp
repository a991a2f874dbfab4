/*
 * Destroys the object only after playback was seen running and then ended, so a late start doesn't
 * remove it early.
 */
#include "world/debris_lifetime.h"

#include "platform/fx/particle_system.h"
#include "platform/object/world.h"

void DebrisLifetime::Update() {
  const auto* particles = GetComponent<platform::ParticleSystem>();
  const bool playing = particles && particles->IsPlaying();
  if (playing) seenPlaying_ = true;
  if (seenPlaying_ && !playing) GetWorld().Destroy(gameObject());
}
