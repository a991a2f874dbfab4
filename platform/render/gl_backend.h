// Draws through OpenGL 3.3 core into a window: one lit shader (sun with a shadow map, point
// lights, ambient, exponential fog), particles and world-space canvases blended with the
// transparent meshes, then, when the quality asks for any, a post pass (anti-aliasing, bloom,
// colour adjustments). Meshes and textures are uploaded when they change.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/gl_overlay.h"
#include "platform/render/gl_particles.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_target.h"
#include "platform/render/render_backend.h"
#include "platform/render/texture.h"

namespace platform {

class Window;

class GlBackend : public RenderBackend {
 public:
  static constexpr int kMaxPointLights = 4;
  static constexpr int kShadowMapSize = 2048;

  // None, with an error line, when the context is older than 3.3 or the shader does not build.
  static std::unique_ptr<GlBackend> Create(Window& window);
  ~GlBackend() override;

  void BeginFrame(int width, int height, const QualitySettings& quality) override;
  void DrawView(const CameraView& view, const FrameLighting& lighting) override;
  void DrawOverlay(const ImDrawData& data, ImFontAtlas* fonts, const UiTextures& textures) override;
  void EndFrame() override;
  bool ReadPixels(Picture& out) override;
  std::size_t GpuMemoryBytes() const override;
  int MeshUploads() const override { return uploads_; }

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    std::uint64_t version = 0;
    unsigned vao = 0, vbo = 0, ebo = 0;
    std::vector<std::size_t> firstIndex;  // per sub-mesh, into the one index buffer
    std::size_t vertexCapacity = 0, indexCapacity = 0;  // what the buffers hold room for
    std::size_t bytes = 0;
  };
  struct GpuTexture {
    std::weak_ptr<const Texture> source;
    std::uint64_t version = 0;
    unsigned id = 0;
    int baseLevel = -1;
    std::size_t bytes = 0;
  };

  struct Programs {
    std::unique_ptr<GlProgram> lit, depth, post;
    std::unique_ptr<GlOverlay> overlay;
    std::unique_ptr<GlParticles> particles;
  };
  explicit GlBackend(Window& window, Programs programs);
  // Where the scene is drawn: the offscreen target when a post pass follows, else the window.
  void BindSceneTarget();
  // Draws the casters' depth from the sun; the light's matrix, or none when there are no shadows.
  bool DrawShadowMap(const CameraView& view, const FrameLighting& lighting, Matrix4x4& lightMatrix);
  void DrawPost();
  GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh);
  // Only the ranges written since the GPU copy; false when the whole mesh must go again.
  bool UploadRanges(GpuMesh& gpu, const Mesh& mesh);
  unsigned Bind(const std::shared_ptr<const Texture>& texture);
  void SetLighting(const CameraView& view, const FrameLighting& lighting);
  void Draw(const DrawItem& item);
  // The transparent meshes, particles and canvases of a view, far to near.
  void DrawBlended(const CameraView& view, const FrameLighting& lighting);
  void DrawParticles(const ParticleBatch& batch, const CameraView& view);
  void DrawCanvas(const WorldCanvasDraw& canvas, const CameraView& view);
  GlOverlay::TextureLookup LookupIn(const UiTextures* textures);
  // Frees what belongs to meshes and textures that no longer exist.
  void Collect();

  Window& window_;
  std::unique_ptr<GlProgram> program_;
  std::unique_ptr<GlProgram> depthProgram_;
  std::unique_ptr<GlProgram> postProgram_;
  std::unique_ptr<GlOverlay> overlay_;
  std::unique_ptr<GlParticles> particles_;
  GlTarget scene_{GlTarget::Kind::ColorAndDepth};
  GlTarget shadow_{GlTarget::Kind::DepthOnly};
  unsigned emptyVao_ = 0;
  bool post_ = false;
  bool postDone_ = false;
  int uploads_ = 0;
  std::shared_ptr<Texture> white_;
  std::shared_ptr<Texture> disc_;  // particles without a texture of their own
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
  int width_ = 1, height_ = 1;
  QualitySettings quality_;
};

}  // namespace platform
