#include "platform/render/null_backend.h"

#include <imgui.h>

namespace platform {

void NullBackend::BeginFrame(int, int, const QualitySettings& quality) {
  quality_ = quality;
  views_.clear();
  overlayVertices_ = 0;
}

void NullBackend::DrawOverlay(const ImDrawData& data, ImFontAtlas*) { overlayVertices_ += data.TotalVtxCount; }

void NullBackend::DrawView(const CameraView& view, const FrameLighting& lighting) {
  views_.push_back(view);
  lighting_ = lighting;
}

}  // namespace platform
