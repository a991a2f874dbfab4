// Emits, moves and ages simple particles on the CPU: bursts at chosen times and a steady rate,
// from a cone along the object's forward, under gravity, with colour and size over their life.
// While enabled, the world's renderer draws Particles() as camera-facing squares with `material`
// (a name of the material library; empty draws soft white discs tinted by each particle).
#pragma once

#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/render/particle_source.h"

namespace platform {

struct ParticleBurst {
  float time = 0;  // seconds into the system's duration
  int count = 10;
};

struct Particle {
  Vector3 position{0};
  Vector3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  float size = 1;
  Color color;
};

class ParticleSystem : public Behaviour, public ParticleSource {
 public:
  static constexpr float kGravity = -9.81f;

  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  Vector2 startLifetime{5, 5};  // each range is min, max
  Vector2 startSpeed{5, 5};
  Vector2 startSize{1, 1};
  Color startColor{1, 1, 1, 1};
  float gravityModifier = 0;
  int maxParticles = 1000;
  float rateOverTime = 10;  // particles a second
  std::vector<ParticleBurst> bursts;
  float shapeAngle = 25;  // degrees off forward
  float shapeRadius = 0;
  // Multiplied into the start colour and size from birth to death.
  Color colorOverLifetimeStart{1, 1, 1, 1};
  Color colorOverLifetimeEnd{1, 1, 1, 1};
  float sizeOverLifetimeEnd = 1;
  std::string material;

  void Play(bool withChildren = true);
  // Stops emitting; particles already out live on unless cleared.
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  void Emit(int count);
  void Simulate(float seconds);

  // Emitting, or particles still alive after stopping.
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return emitting_; }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }
  float Time() const { return time_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  const GameObject& ParticleObject() const override { return gameObject(); }
  MaterialPtr ParticleMaterial() const override;
  void AppendQuads(std::vector<ParticleQuad>& out) const override;

 private:
  std::vector<ParticleSystem*> Family(bool withChildren);
  void EmitFor(float from, float to);
  void Age(float seconds);
  float Pick(Vector2 range);

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool started_ = false;  // bursts at time 0 fire on the first step after Play
  float time_ = 0;
  float rateCarry_ = 0;
  // The material last looked up, and the name it was found by.
  mutable MaterialPtr drawnMaterial_;
  mutable std::string drawnMaterialName_;
};

}  // namespace platform
