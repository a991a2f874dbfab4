/*
 * Registers the settings of bursts and particle systems by field name; running state, such as the
 * live particles and the elapsed time, is not among them.
 */
#include "platform/fx/fx_types.h"

#include "platform/fx/particle_system.h"
#include "platform/object/type_registry.h"

namespace platform {

void RegisterFxTypes(TypeRegistry& r) {
  RUBBLE_RECORD(r, ParticleBurst, time, count);
  RUBBLE_COMPONENT(r, ParticleSystem, duration, looping, playOnAwake, startLifetime, startSpeed, startSize, startColor,
                   gravityModifier, maxParticles, rateOverTime, bursts, shapeAngle, shapeRadius,
                   colorOverLifetimeStart, colorOverLifetimeEnd, sizeOverLifetimeEnd, material);
}

}  // namespace platform
