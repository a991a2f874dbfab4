#include "platform/ui/ui_painter.h"

#include <gtest/gtest.h>

#include "platform/ui/rect_mask.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_test_scene.h"

namespace platform {
namespace {

struct Painted {
  int vertices = 0;
  ImVec2 min{1e9f, 1e9f};
  ImVec2 max{-1e9f, -1e9f};
  std::vector<ImVec4> clips;  // of the commands drawing this colour
};

// Everything drawn in one colour, with the box it covers in ImGui's top-down pixels.
Painted Find(const ImDrawData& data, Color color) {
  const ImU32 wanted = ImGui::ColorConvertFloat4ToU32(ImVec4(color.r, color.g, color.b, color.a));
  Painted p;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      bool used = false;
      for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
        const ImDrawVert& v = list.VtxBuffer[list.IdxBuffer[static_cast<int>(i)] + static_cast<int>(cmd.VtxOffset)];
        if (v.col != wanted) continue;
        used = true;
        ++p.vertices;
        p.min = {std::min(p.min.x, v.pos.x), std::min(p.min.y, v.pos.y)};
        p.max = {std::max(p.max.x, v.pos.x), std::max(p.max.y, v.pos.y)};
      }
      if (used) p.clips.push_back(cmd.ClipRect);
    }
  }
  return p;
}

class UiPainterTest : public ::testing::Test {
 protected:
  UiTestScene scene;
};

TEST_F(UiPainterTest, ImagesAndBarsLandOnTheirScreenRectangles) {
  const Color red{1, 0, 0, 1};
  const Color green{0, 1, 0, 1};
  Image& panel = scene.Widget("Panel", {100, 100, 200, 50}).AddComponent<Image>();
  panel.color = red;
  Image& bar = scene.Widget("Bar", {100, 300, 200, 20}).AddComponent<Image>();
  bar.color = green;
  bar.type = Image::Type::Filled;
  bar.fillAmount = 0.25f;
  scene.ui().SetScreenSize({1600, 1200});  // drawn at twice the reference size
  Painted p = Find(scene.ui().BuildDrawData(), red);
  EXPECT_FLOAT_EQ(p.min.x, 200);
  EXPECT_FLOAT_EQ(p.max.x, 600);
  EXPECT_FLOAT_EQ(p.min.y, 1200 - 300);
  EXPECT_FLOAT_EQ(p.max.y, 1200 - 200);
  Painted b = Find(scene.ui().BuildDrawData(), green);
  EXPECT_FLOAT_EQ(b.max.x - b.min.x, 100);

  panel.gameObject().SetActive(false);
  EXPECT_EQ(Find(scene.ui().BuildDrawData(), red).vertices, 0);
}

TEST_F(UiPainterTest, CyrillicTextIsDrawnGlyphByGlyph) {
  ASSERT_NE(UiPainter::Font(), nullptr);
  for (char32_t c : {U'A', U'Ж', U'я', U'Ё'}) {
    EXPECT_NE(UiPainter::Font()->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << static_cast<int>(c);
  }
  Text& label = scene.Widget("Label", {100, 100, 400, 40}).AddComponent<Text>();
  label.text = "Привет";
  label.fontSize = 20;
  label.color = {0, 0, 1, 1};
  label.shadow = true;
  label.shadowColor = {0, 0, 0, 1};
  const ImDrawData& data = scene.ui().BuildDrawData();
  Painted glyphs = Find(data, label.color);
  EXPECT_EQ(glyphs.vertices, 6 * 6);  // two triangles a letter
  EXPECT_EQ(Find(data, label.shadowColor).vertices, 6 * 6);
  EXPECT_GE(glyphs.min.x, 100);
  EXPECT_LE(glyphs.max.y, 600 - 100);
}

TEST_F(UiPainterTest, TextWrapsAndAligns) {
  Text& label = scene.Widget("Label", {0, 0, 120, 300}).AddComponent<Text>();
  label.text = "one two three four";
  label.fontSize = 20;
  label.color = {1, 1, 0, 1};
  label.alignment = TextAnchor::LowerRight;
  Painted wrapped = Find(scene.ui().BuildDrawData(), label.color);
  EXPECT_LE(wrapped.max.x, 120 + 1);
  EXPECT_GT(wrapped.max.y - wrapped.min.y, 2 * 20 - 8);  // several lines
  EXPECT_GE(wrapped.min.y, 600 - 300);
  EXPECT_NEAR(wrapped.max.y, 600, 8);  // resting on the bottom edge
  label.wrap = false;
  Painted single = Find(scene.ui().BuildDrawData(), label.color);
  EXPECT_LT(single.max.y - single.min.y, 20 + 1);
}

TEST_F(UiPainterTest, MasksClipWhatIsBelowThem) {
  GameObject& view = scene.Widget("View", {100, 100, 100, 100});
  view.AddComponent<RectMask>();
  Image& inside = scene.Widget("Row", {0, 0, 300, 50}, &view).AddComponent<Image>();
  inside.color = {1, 0, 1, 1};
  Painted p = Find(scene.ui().BuildDrawData(), inside.color);
  ASSERT_FALSE(p.clips.empty());
  EXPECT_FLOAT_EQ(p.clips[0].x, 100);
  EXPECT_FLOAT_EQ(p.clips[0].z, 200);
  EXPECT_FLOAT_EQ(p.clips[0].y, 600 - 200);
}

TEST_F(UiPainterTest, PaintingLeavesTheCallersContextAlone) {
  ImGuiContext* before = ImGui::GetCurrentContext();
  UiTestScene other;
  scene.ui().BuildDrawData();
  other.ui().BuildDrawData();
  EXPECT_EQ(ImGui::GetCurrentContext(), before);
}

}  // namespace
}  // namespace platform
