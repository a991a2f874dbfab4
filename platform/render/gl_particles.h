// Draws particle batches with OpenGL as squares facing the camera: unlit, the particle's colour
// times the material's colour and texture, blended by alpha, faded into the fog.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/gl_program.h"
#include "platform/render/render_backend.h"

namespace platform {

class GlParticles {
 public:
  // None, with an error line, when its shader does not build.
  static std::unique_ptr<GlParticles> Create();
  ~GlParticles();
  GlParticles(const GlParticles&) = delete;
  GlParticles& operator=(const GlParticles&) = delete;

  // Once per view, before its batches.
  void Begin(const CameraView& view, const FrameLighting& lighting);
  // Draws with the texture bound to unit 0.
  void Draw(const ParticleBatch& batch, const CameraView& view);

 private:
  explicit GlParticles(std::unique_ptr<GlProgram> program);

  std::unique_ptr<GlProgram> program_;
  unsigned vao_ = 0, vbo_ = 0;
  std::vector<float> vertices_;  // kept between draws so its memory is reused
};

}  // namespace platform
