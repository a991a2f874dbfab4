// The world's renderer: each frame, after LateUpdate, it draws every enabled camera (lowest depth
// first) with the enabled mesh renderers its culling mask and view let through, lit by the sun,
// ambient light and fog of the render settings and the four enabled point lights nearest the
// camera, then the particles and world-space canvases its mask lets through, blended far to near
// with the transparent meshes. Without a window it uses the null backend.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/base/event.h"
#include "platform/object/world_system.h"
#include "platform/render/frame_stats.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_settings.h"

namespace platform {

class Bloom;
class Camera;
class ColorAdjustments;
class Light;
class LODGroup;
class MeshRenderer;
class ParticleSource;
class Window;

class Renderer : public WorldSystem {
 public:
  static constexpr int kHeadlessWidth = 1280;
  static constexpr int kHeadlessHeight = 720;

  explicit Renderer(World& world);
  ~Renderer() override;

  // Draws last, after every other system's Render.
  int Order() const override { return 1000; }
  void Render() override;

  // Draws into the window from now on, through OpenGL, until the window closes (then the null
  // backend takes over). False, and the null backend stays, when the window has no usable GL context.
  bool UseWindow(Window& window);
  // Back to the null backend; its screen size is set with SetScreenSize.
  void UseNullBackend();
  bool HasWindow() const { return window_ != nullptr; }
  RenderBackend& Backend() { return *backend_; }

  int ScreenWidth() const { return width_; }
  int ScreenHeight() const { return height_; }
  void SetScreenSize(int width, int height);

  // Draw lists drawn over every camera's picture each frame (the UI): the source is asked once a
  // frame and may answer none. `fonts` is the atlas the lists' text uses.
  using OverlaySource = std::function<const ImDrawData*()>;
  void SetOverlay(OverlaySource source, ImFontAtlas* fonts);
  // The world-space canvases, asked once a frame before the cameras draw; their lists use the
  // overlay's font atlas.
  using WorldCanvasSource = std::function<void(std::vector<WorldCanvasDraw>& out)>;
  void SetWorldCanvases(WorldCanvasSource source);
  // The texture id under which the UI names a picture of the TextureLibrary, or none when no
  // picture has that name. The id stays valid while this renderer lives.
  void* UiTexture(std::string_view name);

  // Global shader keywords: on until disabled, handed to the backend with each frame.
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.contains(keyword); }

  RenderSettings& Settings() { return settings_; }
  QualitySettings& Quality() { return quality_; }
  const FrameStats& Stats() const { return stats_; }

  // Writes the last drawn frame as a PNG; false, with an error line, without a picture.
  bool CaptureScreenshot(const std::filesystem::path& file);
  // The last drawn frame, or an empty image without a picture.
  Picture ReadScreen();

  // Components report themselves while they are enabled on an active object.
  void Add(MeshRenderer& renderer);
  void Remove(MeshRenderer& renderer);
  void Add(Camera& camera);
  void Remove(Camera& camera);
  void Add(Light& light);
  void Remove(Light& light);
  void Add(LODGroup& group);
  void Remove(LODGroup& group);
  void Add(Bloom& volume);
  void Remove(Bloom& volume);
  void Add(ColorAdjustments& volume);
  void Remove(ColorAdjustments& volume);
  void Add(ParticleSource& source);
  void Remove(ParticleSource& source);

  // The view a camera would draw now, culled; what Render hands the backend. Its canvases are
  // those the frame's Render asked for.
  CameraView BuildView(const Camera& camera, const FrameLighting& lighting, int& culled) const;
  FrameLighting BuildLighting() const;
  // The quality settings with the enabled post-processing volumes applied: what the backend draws with.
  QualitySettings EffectiveQuality() const;

 private:
  void UpdateFrameRate();
  void UpdateProcessMemory();
  // Renderers that a LOD group keeps from this camera: other levels, or all when culled.
  std::unordered_set<const MeshRenderer*> HiddenByLod(const Camera& camera) const;
  void AddParticles(const Camera& camera, CameraView& view) const;
  void AddCanvases(const Camera& camera, CameraView& view) const;
  void CountDraws(const CameraView& view);

  std::unique_ptr<RenderBackend> backend_;
  Window* window_ = nullptr;
  Subscription windowClosing_ = 0;
  OverlaySource overlay_;
  ImFontAtlas* overlayFonts_ = nullptr;
  WorldCanvasSource worldCanvases_;
  std::vector<WorldCanvasDraw> frameCanvases_;
  UiTextures uiTextures_;
  int width_ = kHeadlessWidth;
  int height_ = kHeadlessHeight;
  RenderSettings settings_;
  QualitySettings quality_;
  FrameStats stats_;
  double memoryReadAt_ = -1;
  ShaderKeywords keywords_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<LODGroup*> lodGroups_;
  std::vector<Bloom*> blooms_;
  std::vector<ColorAdjustments*> colorAdjustments_;
  std::vector<ParticleSource*> particleSources_;
};

}  // namespace platform
