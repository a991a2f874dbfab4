#include "platform/ui/ui_painter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <numbers>

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_snapshot.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace platform {
namespace {

// ImGui measures from the top-left corner, the screen from the bottom-left.
struct Box {
  ImVec2 min;
  ImVec2 max;
};

Box ToImGui(const Rect& r, Vector2 screen) {
  return {{r.x, screen.y - (r.y + r.height)}, {r.x + r.width, screen.y - r.y}};
}

ImU32 ToU32(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// Restores the caller's ImGui context, since several worlds may each paint.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(context); }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

void PaintRadial(ImDrawList& list, Box box, float fill, ImU32 color) {
  // Clockwise from the top; pies of at most a quarter stay convex.
  ImVec2 centre{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f};
  float radius = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) * 0.5f;
  const float start = -std::numbers::pi_v<float> / 2;
  const float total = Clamp01(fill) * 2 * std::numbers::pi_v<float>;
  const float quarter = std::numbers::pi_v<float> / 2;
  list.PushClipRect(box.min, box.max, true);
  for (float done = 0; done < total; done += quarter) {
    list.PathLineTo(centre);
    list.PathArcTo(centre, radius, start + done, start + std::min(done + quarter, total));
    list.PathFillConvex(color);
  }
  list.PopClipRect();
}

void PaintImage(ImDrawList& list, const Image& image, Box box, ImTextureID texture) {
  ImU32 color = ToU32(image.DrawColor());
  // The box's top-left and bottom-right corners; textures start at their bottom row.
  ImVec2 uv0{0, 1};
  ImVec2 uv1{1, 0};
  if (image.type == Image::Type::Filled) {
    float fill = Clamp01(image.fillAmount);
    if (image.fillMethod == Image::FillMethod::Radial360) {
      PaintRadial(list, box, fill, color);
      return;
    }
    if (image.fillMethod == Image::FillMethod::Horizontal) {
      box.max.x = box.min.x + (box.max.x - box.min.x) * fill;
      uv1.x = fill;
    } else {
      box.min.y = box.max.y - (box.max.y - box.min.y) * fill;
      uv0.y = fill;
    }
  }
  if (texture) list.AddImage(texture, box.min, box.max, uv0, uv1, color);
  else list.AddRectFilled(box.min, box.max, color);
}

// Lines broken at line feeds and, when wrapping, at the width; each placed by the alignment.
void PaintText(ImDrawList& list, const Text& text, Box box, float pixelSize) {
  ImFont* font = UiPainter::Font();
  if (!font || text.text.empty() || !(pixelSize > 0)) return;
  const float width = box.max.x - box.min.x;
  const float scale = pixelSize / font->FontSize;
  std::vector<std::pair<const char*, const char*>> lines;
  const char* s = text.text.data();
  const char* end = s + text.text.size();
  while (s < end) {
    const char* lineEnd = std::find(s, end, '\n');
    const char* cut = text.wrap && width > 0 ? font->CalcWordWrapPositionA(scale, s, lineEnd, width) : lineEnd;
    if (cut == s) cut = std::min(lineEnd, s + 1);  // a word wider than the box still advances
    lines.emplace_back(s, cut);
    s = cut;
    while (s < end && (*s == ' ' || *s == '\n')) {
      bool feed = *s == '\n';
      ++s;
      if (feed) break;
    }
  }
  const int column = static_cast<int>(text.alignment) % 3;
  const int row = static_cast<int>(text.alignment) / 3;
  const float blockHeight = pixelSize * static_cast<float>(lines.size());
  float y = row == 0 ? box.min.y : row == 1 ? (box.min.y + box.max.y - blockHeight) * 0.5f : box.max.y - blockHeight;
  const float unit = pixelSize / text.fontSize;  // pixels per canvas unit
  const ImVec2 shadow{text.shadowOffset.x * unit, -text.shadowOffset.y * unit};
  for (const auto& [from, to] : lines) {
    float lineWidth = font->CalcTextSizeA(pixelSize, FLT_MAX, 0, from, to).x;
    float x = column == 0 ? box.min.x : column == 1 ? (box.min.x + box.max.x - lineWidth) * 0.5f : box.max.x - lineWidth;
    if (text.shadow) list.AddText(font, pixelSize, {x + shadow.x, y + shadow.y}, ToU32(text.shadowColor), from, to);
    list.AddText(font, pixelSize, {x, y}, ToU32(text.DrawColor()), from, to);
    y += pixelSize;
  }
}

}  // namespace

ImFontAtlas& UiPainter::FontAtlas() {
  // Built once and never changed afterwards, so every painter may share it.
  static const std::unique_ptr<ImFontAtlas> atlas = [] {
    auto built = std::make_unique<ImFontAtlas>();
    ImFontConfig config;
    config.OversampleH = 2;
    // Latin and Cyrillic, and the infinity sign of an endless ammunition counter.
    static ImVector<ImWchar> ranges;
    ImFontGlyphRangesBuilder glyphs;
    glyphs.AddRanges(built->GetGlyphRangesCyrillic());
    glyphs.AddChar(0x221E);
    glyphs.BuildRanges(&ranges);
    if (!std::filesystem::exists(kFontFile) ||
        !built->AddFontFromFileTTF(kFontFile, kBakedFontPixels, &config, ranges.Data)) {
      Log::Error(std::string("cannot read the UI font ") + kFontFile + "; texts fall back to Latin only");
      built->AddFontDefault();
    }
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    built->GetTexDataAsRGBA32(&pixels, &w, &h);
    // Set before the first list is drawn, so every list names the atlas the same way.
    built->SetTexID(static_cast<ImTextureID>(built.get()));
    return built;
  }();
  return *atlas;
}

ImFont* UiPainter::Font() {
  ImFontAtlas& atlas = FontAtlas();
  return atlas.Fonts.empty() ? nullptr : atlas.Fonts[0];
}

UiPainter::UiPainter() {
  // Creating a context makes it current when none is; the scope puts the caller's back.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext(&FontAtlas());
  ImGui::SetCurrentContext(previous);
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the UI keeps no window layout between runs
  io.LogFilename = nullptr;
}

UiPainter::~UiPainter() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::DestroyContext(context_);
  if (previous != context_) ImGui::SetCurrentContext(previous);
}

ImTextureID UiPainter::Resolve(std::string_view name) const {
  return name.empty() || !resolver_ ? nullptr : resolver_(name);
}

void UiPainter::PaintGraphic(ImDrawList& list, const DrawnGraphic& drawn, Vector2 screen) {
  const Graphic* graphic = drawn.graphic.Get();
  if (!graphic) return;
  Box box = ToImGui(drawn.screen, screen);
  if (drawn.clip) {
    Box clip = ToImGui(*drawn.clip, screen);
    list.PushClipRect(clip.min, clip.max, true);
  }
  if (const auto* image = dynamic_cast<const Image*>(graphic)) {
    PaintImage(list, *image, box, Resolve(image->sprite));
  } else if (const auto* raw = dynamic_cast<const RawImage*>(graphic)) {
    const Vector4& uv = raw->uvRect;
    ImU32 color = ToU32(raw->DrawColor());
    if (ImTextureID texture = Resolve(raw->texture)) {
      // The rectangle's y runs up from the texture's bottom row, as the picture is stored.
      list.AddImage(texture, box.min, box.max, {uv.x, uv.y + uv.w}, {uv.x + uv.z, uv.y}, color);
    } else {
      list.AddRectFilled(box.min, box.max, color);
    }
  } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
    PaintText(list, *text, box, text->fontSize * drawn.scale);
  }
  if (drawn.clip) list.PopClipRect();
}

const ImDrawData& UiPainter::Paint(const CanvasSnapshot& snapshot, Vector2 screen) {
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(screen.x, screen.y);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  for (const DrawnGraphic& drawn : snapshot.Graphics()) PaintGraphic(list, drawn, screen);
  ImGui::Render();
  return *ImGui::GetDrawData();
}

const std::vector<WorldCanvasPaint>& UiPainter::PaintWorld(const std::vector<Canvas*>& canvases) {
  world_.clear();
  if (canvases.empty()) return world_;
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (io.DisplaySize.x <= 0 || io.DisplaySize.y <= 0) io.DisplaySize = ImVec2(1, 1);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  constexpr float kFar = 1e6f;  // world canvases are not clipped to a screen
  for (std::size_t i = 0; i < canvases.size(); ++i) {
    Canvas& canvas = *canvases[i];
    if (worldLists_.size() <= i) worldLists_.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
    ImDrawList& list = *worldLists_[i];
    list._ResetForNewFrame();
    list.PushClipRect({-kFar, -kFar}, {kFar, kFar});
    list.PushTextureID(FontAtlas().TexID);
    const Vector2 size = canvas.Size();
    const CanvasSnapshot snapshot = CanvasSnapshot::Take({&canvas});
    for (const DrawnGraphic& drawn : snapshot.Graphics()) PaintGraphic(list, drawn, size);
    // The list's units start at the rectangle's top-left corner, about the pivot, with y going down.
    const RectTransform* rect = canvas.GetComponent<RectTransform>();
    const Vector2 pivot = rect ? rect->pivot : Vector2(0.5f);
    const Matrix4x4 corner = glm::scale(glm::translate(Matrix4x4(1), Vector3(-pivot.x * size.x, (1 - pivot.y) * size.y, 0)),
                                        Vector3(1, -1, 1));
    world_.push_back({&list, canvas.transform().LocalToWorldMatrix() * corner, canvas.transform().Position(),
                      canvas.gameObject().Layer()});
  }
  ImGui::EndFrame();
  return world_;
}

}  // namespace platform
