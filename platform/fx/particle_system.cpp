/*
 * Runs a particle effect on the CPU. Update passes the frame time to Simulate, which ages and
 * moves the live particles, then has EmitFor work out how many the rate and the bursts owe for the
 * time just passed, and Emit creates them. Emission and life are tracked apart: emitting_ ends
 * with Stop or the duration, while playing_ lasts until the last particle is gone. From OnEnable
 * to OnDisable the renderer knows the system and can read its particles.
 */
#include "platform/fx/particle_system.h"

#include <cmath>

#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/render/material_library.h"
#include "platform/render/renderer.h"
#include "platform/time/clock.h"

namespace platform {
namespace {

// A frame longer than this many loops of a looping system only emits that many loops' bursts.
constexpr int kMaxLoopsPerStep = 4;

}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  if (!withChildren) return {this};
  return GetComponentsInChildren<ParticleSystem>();
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* s : Family(withChildren)) {
    // A system that is still emitting is not restarted. One that has stopped starts again from
    // time 0 and keeps the particles it still has.
    if (s->emitting_) continue;
    s->playing_ = true;
    s->emitting_ = true;
    s->started_ = false;
    s->time_ = 0;
    s->rateCarry_ = 0;
  }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  for (ParticleSystem* s : Family(withChildren)) {
    s->emitting_ = false;
    if (clear) s->particles_.clear();
    s->playing_ = !s->particles_.empty();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* s : Family(withChildren)) {
    s->particles_.clear();
    s->playing_ = s->emitting_;
  }
}

float ParticleSystem::Pick(Vector2 range) { return GetWorld().GetRandom().Range(range.x, range.y); }

// Stops quietly at maxParticles. It also works without Play: playing_ is set so that Simulate ages
// the particles, while emitting_ stays as it was.
void ParticleSystem::Emit(int count) {
  Random& random = GetWorld().GetRandom();
  const Transform& t = transform();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // A direction within the cone: tilt off forward by up to the angle, then turn about forward.
    float tilt = random.Range(0.0f, std::max(shapeAngle, 0.0f)) * kDegToRad;
    float turn = random.Range(0.0f, 360.0f) * kDegToRad;
    // A unit vector around local z: tilt 0 gives (0, 0, 1), straight forward, and tilt 30 with
    // turn 0 gives (0.5, 0, 0.87).
    Vector3 local{std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt)};
    Vector2 disc = random.InsideUnitCircle() * shapeRadius;
    Particle p;
    p.position = t.TransformPoint({disc.x, disc.y, 0});
    p.velocity = t.TransformDirection(local) * Pick(startSpeed);
    // The floor gives Age a positive number to divide by.
    p.lifetime = std::max(Pick(startLifetime), 0.001f);
    p.startSize = p.size = Pick(startSize);
    p.color = startColor;
    particles_.push_back(p);
  }
  if (!particles_.empty()) playing_ = true;
}

void ParticleSystem::EmitFor(float from, float to) {
  if (!emitting_) return;
  float span = to - from;
  // The fraction is carried over so that short steps lose nothing. At 10 a second, a step of 0.25
  // s owes 2.5: 2 are emitted and 0.5 is kept, so the next step emits 3.
  rateCarry_ += std::max(rateOverTime, 0.0f) * span;
  int steady = static_cast<int>(std::floor(rateCarry_));
  rateCarry_ -= static_cast<float>(steady);
  int burst = 0;
  const float length = std::max(duration, 0.001f);
  const int firstLoop = static_cast<int>(std::floor(from / length));
  // A step can cross into the next loop. With duration 1 and a step from 0.98 to 1.02, loops 0 and
  // 1 are both looked at, and a burst at time 0 fires at 1.0.
  const int lastLoop = looping ? std::min(static_cast<int>(std::floor(to / length)), firstLoop + kMaxLoopsPerStep) : 0;
  for (int loop = firstLoop; loop <= lastLoop; ++loop) {
    for (const ParticleBurst& b : bursts) {
      float at = static_cast<float>(loop) * length + b.time;
      // A step leaves out its start and includes its end, so a burst right between two steps fires
      // once. Only the first step after Play includes its start, for bursts at time 0.
      bool after = started_ ? at > from : at >= from;
      if (after && at <= to && (looping || b.time <= length)) burst += std::max(b.count, 0);
    }
  }
  Emit(steady + burst);
}

void ParticleSystem::Age(float seconds) {
  const Vector3 gravity{0, kGravity * gravityModifier, 0};
  // The start colour tinted by the colour over the lifetime, at birth and per unit of life: the loop
  // below runs for every live particle of every system each frame.
  const Color& c0 = colorOverLifetimeStart;
  const Color& c1 = colorOverLifetimeEnd;
  const Color born{startColor.r * c0.r, startColor.g * c0.g, startColor.b * c0.b, startColor.a * c0.a};
  const Color fade{startColor.r * (c1.r - c0.r), startColor.g * (c1.g - c0.g), startColor.b * (c1.b - c0.b),
                   startColor.a * (c1.a - c0.a)};
  const float shrink = sizeOverLifetimeEnd - 1;
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += seconds;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, so removal is cheap but the order changes. The index
      // stays put because the particle moved here has not been aged yet.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
    // Below 1: the particle is younger than its lifetime.
    const float life = p.age / p.lifetime;
    p.color = {born.r + fade.r * life, born.g + fade.g * life, born.b + fade.b * life, born.a + fade.a * life};
    p.size = p.startSize * (1 + shrink * life);
    ++i;
  }
}

void ParticleSystem::Simulate(float seconds) {
  // Written this way round, the test turns away NaN as well as negative times.
  if (!playing_ || !(seconds >= 0)) return;
  // Ageing comes before emission, so new particles are first moved in the next step.
  Age(seconds);
  float from = time_;
  time_ += seconds;
  if (!looping && time_ >= duration) {
    // The last step is cut at the duration: with duration 0.5, a step from 0.48 to 0.52 emits for
    // 0.02 s only.
    EmitFor(from, std::min(time_, duration));
    emitting_ = false;
  } else {
    EmitFor(from, time_);
  }
  started_ = true;
  // Taking off whole loops keeps the place within the loop and keeps time_ small enough for a
  // float to resolve short steps; with duration 1, 4.25 becomes 0.25.
  if (looping && duration > 0 && time_ >= duration * kMaxLoopsPerStep) time_ = std::fmod(time_, duration);
  playing_ = emitting_ || !particles_.empty();
}

void ParticleSystem::OnEnable() {
  GetWorld().GetSystem<Renderer>().Add(*this);
  // Children are left out because each has its own playOnAwake.
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  if (auto* r = GetWorld().FindSystem<Renderer>()) r->Remove(*this);
}

MaterialPtr ParticleSystem::ParticleMaterial() const {
  if (material.empty()) return nullptr;
  // Looked up again only when the name changes; a missing one is reported once per change.
  if (material != drawnMaterialName_) {
    drawnMaterialName_ = material;
    drawnMaterial_ = MaterialLibrary::Find(material);
  }
  return drawnMaterial_;
}

void ParticleSystem::AppendQuads(std::vector<ParticleQuad>& out) const {
  for (const Particle& p : particles_) out.push_back({p.position, p.size, p.color});
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

}  // namespace platform
