/*
 * Turns each quad of a batch into two triangles on the CPU, in world space, and draws a whole
 * batch with one call. Begin selects the program and sets what a view's batches share; Draw then
 * sets just the tint, so it relies on that program still being in use. One vertex array and one
 * buffer, made in the constructor, serve every draw. Blending and depth testing are left as the
 * caller has set them.
 */
#include "platform/render/gl_particles.h"

#include <epoxy/gl.h>

namespace platform {
namespace {

constexpr int kFloatsPerVertex = 9;  // position 3, uv 2, colour 4

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Fog keeps exp(-f * f) of the particle's colour: density 0.1 at distance 10 gives f = 1 and keeps
// about 37%. Alpha takes no part in it.
constexpr const char* kFragment = R"(#version 330 core
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uCamera;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
  vec4 c = vColor * uColor * texture(uTexture, vUv);
  if (uFog != 0) {
    float f = uFogDensity * length(vWorld - uCamera);
    c.rgb = mix(uFogColor, c.rgb, exp(-f * f));
  }
  fragColor = c;
}
)";

}  // namespace

// Needs a current OpenGL context, as the program and the buffers are made at once.
std::unique_ptr<GlParticles> GlParticles::Create() {
  auto program = GlProgram::Build(kVertex, kFragment);
  if (!program) return nullptr;
  return std::unique_ptr<GlParticles>(new GlParticles(std::move(program)));
}

GlParticles::GlParticles(std::unique_ptr<GlProgram> program) : program_(std::move(program)) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Each attribute remembers the buffer bound at this moment, so vbo_ has to be bound first. The
  // order matches locations 0, 1 and 2 in the vertex shader.
  SetFloatAttributes({3, 2, 4});  // kFloatsPerVertex in all
  glBindVertexArray(0);
}

GlParticles::~GlParticles() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void GlParticles::Begin(const CameraView& view, const FrameLighting& lighting) {
  GlProgram& p = *program_;
  p.Use();
  p.Set("uViewProjection", view.projection * view.view);
  p.Set("uCamera", view.position);
  p.Set("uFog", lighting.fog ? 1 : 0);
  p.Set("uFogColor", Vector3(lighting.fogColor.r, lighting.fogColor.g, lighting.fogColor.b));
  p.Set("uFogDensity", lighting.fogDensity);
  p.Set("uTexture", 0);
}

void GlParticles::Draw(const ParticleBatch& batch, const CameraView& view) {
  const Color tint = batch.material ? batch.material->color : Color{1, 1, 1, 1};
  program_->Set("uColor", Vector4(tint.r, tint.g, tint.b, tint.a));
  // Two triangles a square, its corners along the camera's own right and up.
  static constexpr float kCorners[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
  vertices_.clear();
  vertices_.reserve(batch.quads.size() * 6 * kFloatsPerVertex);
  for (const ParticleQuad& q : batch.quads) {
    // Half the size, because the corners run from -1 to 1: a size of 2 reaches 1 to either side of
    // the centre.
    const Vector3 right = view.right * (q.size * 0.5f);
    const Vector3 up = view.up * (q.size * 0.5f);
    for (const auto& c : kCorners) {
      const Vector3 p = q.position + right * c[0] + up * c[1];
      // Corners from -1 to 1 become texture coordinates from 0 to 1, so (-1, 1) gets (0, 1).
      vertices_.insert(vertices_.end(), {p.x, p.y, p.z, (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f, q.color.r, q.color.g,
                                         q.color.b, q.color.a});
    }
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Replaces the buffer's whole store, so batches may differ in size. An empty batch uploads
  // nothing and draws zero vertices.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.quads.size() * 6));
  glBindVertexArray(0);
}

}  // namespace platform
