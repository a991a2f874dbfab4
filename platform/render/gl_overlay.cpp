/*
 * Turns ImGui draw lists into OpenGL draw calls with one shader, one vertex array and one pair of
 * buffers that each list refills in turn. Both drawing paths go through the same steps: set the
 * blend state, shader and matrix, upload a list, then pick a texture and draw for each command.
 * They differ in the matrix and in clipping: the screen path maps display units to the window and
 * sets a scissor box per command, while the world path takes the caller's matrix and target. The
 * font atlas is uploaded on first use and again when another atlas is passed. A current GL context
 * is needed throughout, destruction included.
 */
#include "platform/render/gl_overlay.h"

#include <cstdint>

#include <epoxy/gl.h>
#include <imgui.h>

namespace platform {
namespace {

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The texture multiplies the vertex colour, so plain shapes use a white texel, which leaves their
// colour unchanged.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// There is only level 0, so the minifying filter must be one without mipmaps; GL's default would
// leave the texture incomplete. The new texture stays bound on return.
GLuint MakeTexture(int width, int height, const void* pixels) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return id;
}

}  // namespace

std::unique_ptr<GlOverlay> GlOverlay::Create() {
  auto program = GlProgram::Build(kVertex, kFragment);
  if (!program) return nullptr;
  return std::unique_ptr<GlOverlay>(new GlOverlay(std::move(program)));
}

GlOverlay::GlOverlay(std::unique_ptr<GlProgram> program) : program_(std::move(program)) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Made while the vertex array is bound, this binding is stored in it, so later draws find their
  // indices through the array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  // Colour bytes are normalised: 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  const std::uint32_t white = 0xffffffffu;
  white_ = MakeTexture(1, 1, &white);
}

GlOverlay::~GlOverlay() {
  glDeleteTextures(1, &fontTexture_);
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ebo_);
  glDeleteVertexArrays(1, &vao_);
}

void GlOverlay::UploadFonts(ImFontAtlas& fonts) {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  fonts.GetTexDataAsRGBA32(&pixels, &w, &h);
  // Deleting name 0 is ignored by GL, so the first upload needs no check.
  glDeleteTextures(1, &fontTexture_);
  fontTexture_ = MakeTexture(w, h, pixels);
  // An atlas without an id of its own is named by its address, which no other texture has.
  if (!fonts.TexID) fonts.SetTexID(static_cast<ImTextureID>(&fonts));
  fonts_ = &fonts;
  fontsId_ = fonts.TexID;
}

// Falls back to white for a null id, an empty lookup or a lookup that returns 0, so a command is
// still drawn in its vertex colours.
unsigned GlOverlay::TextureFor(const void* id, const TextureLookup& textures) const {
  if (!id) return white_;
  if (id == fontsId_) return fontTexture_;
  const unsigned found = textures ? textures(id) : 0;
  return found ? found : white_;
}

void GlOverlay::Prepare(ImFontAtlas* fonts, const Matrix4x4& transform) {
  // A null atlas keeps the one uploaded before. Atlases are compared by address.
  if (fonts && (fonts != fonts_ || !fontTexture_)) UploadFonts(*fonts);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage accumulates: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
  // 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  program_->Use();
  program_->Set("uProjection", transform);
  program_->Set("uTexture", 0);
  glActiveTexture(GL_TEXTURE0);
}

void GlOverlay::UploadList(const ImDrawList& list) {
  glBindVertexArray(vao_);
  // The array buffer binding is not part of the vertex array's state.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Both buffers are replaced whole, so a list's commands must be drawn before the next list is
  // uploaded.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
               list.VtxBuffer.Data, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
               list.IdxBuffer.Data, GL_STREAM_DRAW);
}

namespace {

// Expects the list's vertex array and texture to be bound. IdxOffset counts indices but GL wants
// bytes: with 2-byte indices, 300 becomes 600. VtxOffset is added to each index, letting 16-bit
// indices reach vertices beyond 65535.
void DrawCommand(const ImDrawCmd& cmd) {
  glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                           static_cast<GLint>(cmd.VtxOffset));
}

}  // namespace

void GlOverlay::Draw(const ImDrawData& data, ImFontAtlas* fonts, const TextureLookup& textures, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  const ImVec2 at = data.DisplayPos, size = data.DisplaySize;
  // ImGui measures from the top-left corner with y going down.
  Prepare(fonts, Matrix4x4(2 / size.x, 0, 0, 0, 0, -2 / size.y, 0, 0, 0, 0, -1, 0, -(2 * at.x + size.x) / size.x,
                           (2 * at.y + size.y) / size.y, 0, 1));
  // Clip rectangles are in display units and the scissor in pixels: a display 800 wide on a 1600
  // pixel window gives a scale of 2.
  const float sx = size.x > 0 ? static_cast<float>(width) / size.x : 1;
  const float sy = size.y > 0 ? static_cast<float>(height) / size.y : 1;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    UploadList(list);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      const float x1 = (cmd.ClipRect.x - at.x) * sx, y1 = (cmd.ClipRect.y - at.y) * sy;
      const float x2 = (cmd.ClipRect.z - at.x) * sx, y2 = (cmd.ClipRect.w - at.y) * sy;
      if (x2 <= x1 || y2 <= y1) continue;
      // The scissor's origin is the bottom-left corner, so y is flipped: at height 600, a clip
      // from y 100 to 150 starts at 450 and is 50 high.
      glScissor(static_cast<GLint>(x1), static_cast<GLint>(static_cast<float>(height) - y2),
                static_cast<GLsizei>(x2 - x1), static_cast<GLsizei>(y2 - y1));
      glBindTexture(GL_TEXTURE_2D, TextureFor(cmd.GetTexID(), textures));
      DrawCommand(cmd);
    }
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

// Blending stays on and face culling off afterwards, so a caller that needs other settings must
// set them itself.
void GlOverlay::DrawInWorld(const ImDrawList& list, const Matrix4x4& transform, ImFontAtlas* fonts,
                            const TextureLookup& textures) {
  Prepare(fonts, transform);
  UploadList(list);
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback || cmd.ElemCount == 0) continue;
    glBindTexture(GL_TEXTURE_2D, TextureFor(cmd.GetTexID(), textures));
    DrawCommand(cmd);
  }
  glBindVertexArray(0);
}

}  // namespace platform
