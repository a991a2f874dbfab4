// Draws a world's canvases into Dear ImGui draw data, which the renderer uploads and draws over
// the scene (or, for world canvases, places in it): images, filled bars, raw images, and UTF-8
// text in DejaVu Sans with its Cyrillic range. Only built when a renderer asks, so headless worlds
// pay nothing for it.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "platform/base/math.h"

namespace platform {

class Canvas;
class CanvasSnapshot;
struct DrawnGraphic;

// One world canvas drawn: its list in canvas units from the top-left corner of its rectangle,
// y going down, and the matrix that places those units in the world.
struct WorldCanvasPaint {
  const ImDrawList* list = nullptr;
  Matrix4x4 model{1};
  Vector3 position{0};
  int layer = 0;
};

class UiPainter {
 public:
  static constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Glyphs are baked at this size and scaled to each text's size.
  static constexpr float kBakedFontPixels = 32;

  // The renderer's texture for a sprite or texture name, or none to draw the colour alone.
  // Pictures are stored bottom row first, as the renderer's textures are.
  using TextureResolver = std::function<ImTextureID(std::string_view name)>;

  UiPainter();
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  void SetTextureResolver(TextureResolver resolver) { resolver_ = std::move(resolver); }
  // The graphics of the canvases in drawing order, on a screen of `screen` pixels.
  const ImDrawData& Paint(const CanvasSnapshot& snapshot, Vector2 screen);
  // Each world canvas into a list of its own; the lists live until the next call.
  const std::vector<WorldCanvasPaint>& PaintWorld(const std::vector<Canvas*>& canvases);

  // Shared by every painter of the process and built once; its texture id is its own address,
  // and the renderer uploads its pixels.
  static ImFontAtlas& FontAtlas();
  static ImFont* Font();

 private:
  void PaintGraphic(ImDrawList& list, const DrawnGraphic& drawn, Vector2 screen);
  ImTextureID Resolve(std::string_view name) const;

  ImGuiContext* context_;
  TextureResolver resolver_;
  std::vector<std::unique_ptr<ImDrawList>> worldLists_;
  std::vector<WorldCanvasPaint> world_;
};

}  // namespace platform
