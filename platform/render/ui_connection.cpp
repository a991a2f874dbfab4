/*
 * Installs callbacks and draws nothing itself: the renderer calls into the UI for its draw data,
 * and the UI's painter calls back into the renderer to turn names into textures. The callbacks
 * hold references, not copies.
 */
#include "platform/render/ui_connection.h"

#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_system.h"

namespace platform {

void ConnectUiToRenderer(UiSystem& ui, Renderer& renderer) {
  renderer.SetOverlay([&ui] { return &ui.BuildDrawData(); }, &UiPainter::FontAtlas());
  renderer.SetWorldCanvases([&ui](std::vector<WorldCanvasDraw>& out) {
    for (const WorldCanvasPaint& c : ui.BuildWorldCanvases()) out.push_back({c.list, c.model, c.position, c.layer});
  });
  ui.Painter().SetTextureResolver([&renderer](std::string_view name) { return renderer.UiTexture(name); });
  ui.SetPointerRays(MainCameraRays());
}

PointerRays MainCameraRays() {
  return [](Vector2 screen) -> std::optional<PointerRay> {
    // Looked up for each ray, so a change of main camera is followed; with no camera there is no
    // ray.
    const Camera* camera = Camera::Main();
    if (!camera) return std::nullopt;
    const Ray ray = camera->ScreenPointToRay(Vector3(screen, 0));
    return PointerRay{ray.origin, ray.direction};
  };
}

}  // namespace platform
