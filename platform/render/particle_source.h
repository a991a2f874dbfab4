// Something that has particles for the renderer to draw as camera-facing squares (a particle
// system of platform/fx). It reports itself to the world's Renderer while it is enabled.
#pragma once

#include <vector>

#include "platform/render/material.h"
#include "platform/render/render_backend.h"

namespace platform {

class GameObject;

class ParticleSource {
 public:
  virtual ~ParticleSource() = default;
  // Its layer is what the cameras' culling masks test.
  virtual const GameObject& ParticleObject() const = 0;
  // None draws a soft white disc.
  virtual MaterialPtr ParticleMaterial() const = 0;
  virtual void AppendQuads(std::vector<ParticleQuad>& out) const = 0;
};

}  // namespace platform
