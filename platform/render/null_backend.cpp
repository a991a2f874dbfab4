/*
 * Keeps the latest frame's requests in memory instead of drawing them. `BeginFrame` clears the
 * views and overlay records, while lighting and keywords last until overwritten.
 */
#include "platform/render/null_backend.h"

#include <imgui.h>

namespace platform {

void NullBackend::BeginFrame(int, int, const QualitySettings& quality) {
  quality_ = quality;
  views_.clear();
  overlayVertices_ = 0;
  overlayTextures_.clear();
}

void NullBackend::DrawOverlay(const ImDrawData& data, ImFontAtlas*, const UiTextures& textures) {
  // Adds up, so several overlays in one frame give their total.
  overlayVertices_ += data.TotalVtxCount;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    for (const ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer) {
      auto it = textures.find(cmd.GetTexID());
      // Commands without elements or with an id missing from `textures` are skipped; a picture
      // drawn twice is listed twice.
      if (cmd.ElemCount > 0 && it != textures.end()) overlayTextures_.push_back(it->second);
    }
  }
}

void NullBackend::DrawView(const CameraView& view, const FrameLighting& lighting) {
  views_.push_back(view);
  lighting_ = lighting;
}

}  // namespace platform
