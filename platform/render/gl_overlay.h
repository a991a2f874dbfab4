// Draws Dear ImGui draw lists (the UI) over the picture with OpenGL.
#pragma once

#include <memory>

#include "platform/render/gl_program.h"

struct ImDrawData;
struct ImFontAtlas;

namespace platform {

class GlOverlay {
 public:
  // None, with an error line, when its shader does not build.
  static std::unique_ptr<GlOverlay> Create();
  ~GlOverlay();
  GlOverlay(const GlOverlay&) = delete;
  GlOverlay& operator=(const GlOverlay&) = delete;

  void Draw(const ImDrawData& data, ImFontAtlas* fonts, int width, int height);

 private:
  explicit GlOverlay(std::unique_ptr<GlProgram> program);
  void UploadFonts(ImFontAtlas& fonts);

  std::unique_ptr<GlProgram> program_;
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  unsigned white_ = 0;
  unsigned fontTexture_ = 0;
  const ImFontAtlas* fonts_ = nullptr;  // the atlas uploaded, never read through
};

}  // namespace platform
