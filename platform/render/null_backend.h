// A backend that draws nothing and remembers what it was asked to draw, for headless runs and tests.
#pragma once

#include "platform/render/render_backend.h"

namespace platform {

class NullBackend : public RenderBackend {
 public:
  void SetKeywords(const ShaderKeywords& keywords) override { keywords_ = keywords; }
  void BeginFrame(int width, int height, const QualitySettings& quality) override;
  void DrawView(const CameraView& view, const FrameLighting& lighting) override;
  void DrawOverlay(const ImDrawData& data, ImFontAtlas* fonts, const UiTextures& textures) override;
  void EndFrame() override {}
  bool ReadPixels(Picture&) override { return false; }
  std::size_t GpuMemoryBytes() const override { return 0; }
  int MeshUploads() const override { return 0; }

  const QualitySettings& LastQuality() const { return quality_; }
  const std::vector<CameraView>& LastViews() const { return views_; }
  const FrameLighting& LastLighting() const { return lighting_; }
  const ShaderKeywords& LastKeywords() const { return keywords_; }
  // Vertices of the overlay drawn this frame.
  int LastOverlayVertices() const { return overlayVertices_; }
  // The pictures the overlay's commands drew this frame, in drawing order.
  const std::vector<std::shared_ptr<const Texture>>& LastOverlayTextures() const { return overlayTextures_; }

 private:
  QualitySettings quality_;
  std::vector<CameraView> views_;
  FrameLighting lighting_;
  ShaderKeywords keywords_;
  int overlayVertices_ = 0;
  std::vector<std::shared_ptr<const Texture>> overlayTextures_;
};

}  // namespace platform
