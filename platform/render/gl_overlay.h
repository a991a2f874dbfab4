// Draws Dear ImGui draw lists (the UI) with OpenGL: over the picture, or placed in the world.
#pragma once

#include <functional>
#include <memory>

#include "platform/render/gl_program.h"

struct ImDrawData;
struct ImDrawList;
struct ImFontAtlas;

namespace platform {

class GlOverlay {
 public:
  // None, with an error line, when its shader does not build.
  static std::unique_ptr<GlOverlay> Create();
  ~GlOverlay();
  GlOverlay(const GlOverlay&) = delete;
  GlOverlay& operator=(const GlOverlay&) = delete;

  // The GL texture for a texture id that is not the font atlas's, or 0 to draw white.
  using TextureLookup = std::function<unsigned(const void* id)>;

  void Draw(const ImDrawData& data, ImFontAtlas* fonts, const TextureLookup& textures, int width, int height);
  // One list through `transform` (list units to clip space) into the bound target, keeping its
  // depth test and without clipping.
  void DrawInWorld(const ImDrawList& list, const Matrix4x4& transform, ImFontAtlas* fonts,
                   const TextureLookup& textures);

 private:
  explicit GlOverlay(std::unique_ptr<GlProgram> program);
  void UploadFonts(ImFontAtlas& fonts);
  void Prepare(ImFontAtlas* fonts, const Matrix4x4& transform);
  // Uploads the list and binds its vertex array; the caller draws its commands.
  void UploadList(const ImDrawList& list);
  unsigned TextureFor(const void* id, const TextureLookup& textures) const;

  std::unique_ptr<GlProgram> program_;
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  unsigned white_ = 0;
  unsigned fontTexture_ = 0;
  const ImFontAtlas* fonts_ = nullptr;  // the atlas uploaded, never read through
  const void* fontsId_ = nullptr;       // its texture id in the lists
};

}  // namespace platform
