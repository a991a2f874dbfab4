// Draws a world's canvases into Dear ImGui draw data, which the renderer uploads and draws over
// the scene: images, filled bars, raw images, and UTF-8 text in DejaVu Sans with its Cyrillic range.
// Only built when a renderer asks, so headless worlds pay nothing for it.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "platform/base/math.h"

namespace platform {

class CanvasSnapshot;
struct DrawnGraphic;

class UiPainter {
 public:
  static constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Glyphs are baked at this size and scaled to each text's size.
  static constexpr float kBakedFontPixels = 32;

  // The renderer's texture for a sprite or texture name, or none to draw the colour alone.
  using TextureResolver = std::function<ImTextureID(std::string_view name)>;

  UiPainter();
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  void SetTextureResolver(TextureResolver resolver) { resolver_ = std::move(resolver); }
  // The graphics of the canvases in drawing order, on a screen of `screen` pixels.
  const ImDrawData& Paint(const CanvasSnapshot& snapshot, Vector2 screen);

  // Shared by every painter of the process and built once; the renderer uploads its pixels and
  // gives it a texture id with SetTexID.
  static ImFontAtlas& FontAtlas();
  static ImFont* Font();

 private:
  void PaintGraphic(ImDrawList& list, const DrawnGraphic& drawn, Vector2 screen);
  ImTextureID Resolve(std::string_view name) const;

  ImGuiContext* context_;
  TextureResolver resolver_;
};

}  // namespace platform
