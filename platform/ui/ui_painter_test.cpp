/*
 * Draws small scenes through the UI system and checks the resulting ImGui lists without a
 * renderer. A test gives the widget it studies its own colour, builds the draw data, and Find
 * passes the lists to Collect, which gathers the box, clip rectangles, textures and corner uv of
 * the vertices in that colour. Widgets are placed with y going up from the bottom of an 800 x 600
 * canvas while ImGui counts down from the top, so expected heights are written as the screen
 * height minus the widget's.
 */
#include "platform/ui/ui_painter.h"

#include <gtest/gtest.h>

#include "platform/ui/raw_image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_test_scene.h"

namespace platform {
namespace {

// The box starts inside out, so the first matching vertex sets both corners. When nothing matches,
// vertices stays 0 and the box keeps these limits.
struct Painted {
  // Counts index references, not distinct vertices: a rectangle of two triangles counts 6,
  // although it may store only 4 vertices.
  int vertices = 0;
  ImVec2 min{1e9f, 1e9f};
  ImVec2 max{-1e9f, -1e9f};
  std::vector<ImVec4> clips;  // of the commands drawing this colour
  std::vector<ImTextureID> textures;
  ImVec2 uvAtMin{-1, -1};  // of the top-left vertex
};

// Adds to p instead of resetting it, so one result can span several lists. A command contributes
// one clip and one texture however many of its vertices match, and none if no vertex does.
void Collect(const ImDrawList& list, ImU32 wanted, Painted& p) {
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    bool used = false;
    for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
      // Indices are relative to the command's VtxOffset. Without adding it, commands in a list
      // with more than one vertex block would read the wrong vertices.
      const ImDrawVert& v = list.VtxBuffer[list.IdxBuffer[static_cast<int>(i)] + static_cast<int>(cmd.VtxOffset)];
      if (v.col != wanted) continue;
      used = true;
      ++p.vertices;
      // Must run before the box grows, because it compares with the corner found so far. Equality
      // counts, so the top-left vertex is accepted even after other corners have already set the
      // same left and top edges.
      if (v.pos.x <= p.min.x && v.pos.y <= p.min.y) p.uvAtMin = v.uv;
      p.min = {std::min(p.min.x, v.pos.x), std::min(p.min.y, v.pos.y)};
      p.max = {std::max(p.max.x, v.pos.x), std::max(p.max.y, v.pos.y)};
    }
    if (used) {
      p.clips.push_back(cmd.ClipRect);
      p.textures.push_back(cmd.GetTexID());
    }
  }
}

// Packs to 8 bits a channel with ImGui's own conversion. Collect compares the packed values
// exactly, so a tint or a changed alpha would make the widget impossible to find.
ImU32 ToU32(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// Everything drawn in one colour, with the box it covers in ImGui's top-down pixels.
Painted Find(const ImDrawData& data, Color color) {
  Painted p;
  for (int l = 0; l < data.CmdListsCount; ++l) Collect(*data.CmdLists[l], ToU32(color), p);
  return p;
}

Painted Find(const ImDrawList& list, Color color) {
  Painted p;
  Collect(list, ToU32(color), p);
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
  // The scale is 1600 / 800 = 2. The panel's x range 100 to 300 becomes 200 to 600, and its y
  // range 100 to 150 becomes 200 to 300 above the bottom edge.
  scene.ui().SetScreenSize({1600, 1200});  // drawn at twice the reference size
  Painted p = Find(scene.ui().BuildDrawData(), red);
  EXPECT_FLOAT_EQ(p.min.x, 200);
  EXPECT_FLOAT_EQ(p.max.x, 600);
  EXPECT_FLOAT_EQ(p.min.y, 1200 - 300);
  EXPECT_FLOAT_EQ(p.max.y, 1200 - 200);
  Painted b = Find(scene.ui().BuildDrawData(), green);
  // A quarter of 200 units is 50, which is 100 pixels at twice the size.
  EXPECT_FLOAT_EQ(b.max.x - b.min.x, 100);

  panel.gameObject().SetActive(false);
  EXPECT_EQ(Find(scene.ui().BuildDrawData(), red).vertices, 0);
}

TEST_F(UiPainterTest, SpritesDrawTheirTextureUprightAndMissingOnesTheColour) {
  int picture = 0;  // stands in for a texture the renderer knows
  // The test's resolver knows one name and returns null for the rest, which leads to the colour
  // being drawn with the font atlas as its texture.
  scene.ui().Painter().SetTextureResolver([&](std::string_view name) -> ImTextureID {
    return name == "Icons/Heart" ? &picture : nullptr;
  });
  struct Case {
    const char* sprite;
    Image::Type type;
    ImTextureID texture;
    ImVec2 uvAtTopLeft;
  };
  // Textures are stored from their bottom row, so the top-left corner samples v = 1, or the top
  // of what a vertical fill shows.
  const Case cases[] = {
      {"Icons/Heart", Image::Type::Simple, &picture, {0, 1}},
      {"Icons/Heart", Image::Type::Filled, &picture, {0, 0.5f}},
      {"Icons/Missing", Image::Type::Simple, UiPainter::FontAtlas().TexID, {-2, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sprite) + (c.type == Image::Type::Filled ? " filled" : ""));
    Image& icon = scene.Widget("Icon", {10, 10, 64, 64}).AddComponent<Image>();
    icon.color = {0.2f, 0.4f, 0.6f, 1};
    icon.sprite = c.sprite;
    icon.type = c.type;
    icon.fillMethod = Image::FillMethod::Vertical;
    // Only the Filled case uses the amount. The lower half remains, so its top edge samples v =
    // 0.5 instead of 1.
    icon.fillAmount = 0.5f;
    const Painted p = Find(scene.ui().BuildDrawData(), icon.color);
    // Stopping here on a failure keeps the index below in range. One entry also shows that a
    // single command drew the icon.
    ASSERT_EQ(p.textures.size(), 1u);
    EXPECT_EQ(p.textures[0], c.texture);
    // The value -2 marks the case whose uv is not checked, since a plain colour has no picture to
    // be upright.
    if (c.uvAtTopLeft.x > -2) {
      EXPECT_FLOAT_EQ(p.uvAtMin.x, c.uvAtTopLeft.x);
      EXPECT_FLOAT_EQ(p.uvAtMin.y, c.uvAtTopLeft.y);
    }
    // The next case uses the same colour at the same place, so an icon left behind would be found
    // together with it.
    scene.world.DestroyImmediate(icon.gameObject());
  }
  // A raw image's rectangle counts up from the bottom row too: its lowest quarter shows the bottom rows.
  RawImage& raw = scene.Widget("Raw", {10, 10, 64, 64}).AddComponent<RawImage>();
  raw.color = {0.6f, 0.4f, 0.2f, 1};
  raw.texture = "Icons/Heart";
  // The rectangle spans v from 0 to 0.25, so the top edge of the widget samples 0.25.
  raw.uvRect = {0, 0, 1, 0.25f};
  const Painted p = Find(scene.ui().BuildDrawData(), raw.color);
  ASSERT_EQ(p.textures.size(), 1u);
  EXPECT_EQ(p.textures[0], &picture);
  EXPECT_FLOAT_EQ(p.uvAtMin.y, 0.25f);
}

TEST_F(UiPainterTest, AWorldCanvasIsPaintedApartAndPlacedAtItsTransform) {
  GameObject& plate = scene.world.CreateGameObject("Nameplate");
  plate.transform().SetPosition({1, 2, 3});
  // At this scale 200 x 50 units measure 2 x 0.5 in the world. With the pivot at the bottom
  // middle, the plate spans x 0 to 2 and y 2 to 2.5 around its position (1, 2, 3).
  plate.transform().SetLocalScale(Vector3(0.01f));
  plate.SetLayer(9);
  RectTransform& rect = plate.AddComponent<RectTransform>();
  rect.sizeDelta = {200, 50};
  rect.pivot = {0.5f, 0};
  plate.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
  GameObject& back = scene.world.CreateGameObject("Back", &plate.transform());
  back.AddComponent<RectTransform>().Stretch();
  Image& fill = back.AddComponent<Image>();
  fill.color = {0, 0, 1, 1};
  Text& name = scene.world.CreateGameObject("Name", &plate.transform()).AddComponent<Text>();
  name.gameObject().AddComponent<RectTransform>().Stretch();
  name.text = "Ivan";
  name.color = {1, 1, 0, 1};

  EXPECT_EQ(Find(scene.ui().BuildDrawData(), fill.color).vertices, 0) << "a world canvas is not drawn on the screen";
  // No pointer rays are set, so a world canvas cannot be hit even at the middle of the screen.
  EXPECT_EQ(scene.ui().Raycast({400, 300}), nullptr);
  const std::vector<WorldCanvasPaint>& world = scene.ui().BuildWorldCanvases();
  ASSERT_EQ(world.size(), 1u);
  EXPECT_EQ(world[0].layer, 9);
  EXPECT_EQ(world[0].position, Vector3(1, 2, 3));
  const Painted backdrop = Find(*world[0].list, fill.color);
  EXPECT_FLOAT_EQ(backdrop.min.x, 0);
  EXPECT_FLOAT_EQ(backdrop.max.x, 200);
  EXPECT_FLOAT_EQ(backdrop.max.y, 50);
  EXPECT_GT(Find(*world[0].list, name.color).vertices, 0);
  // The list's top-left corner is the rectangle's, about the pivot at the bottom middle.
  auto at = [&](float x, float y) { return Vector3(world[0].model * Vector4(x, y, 0, 1)); };
  // The list's y goes down, so its origin lands on the upper edge at 2.5 and the corner (200, 50)
  // on the lower edge at 2.
  EXPECT_LT(glm::distance(at(0, 0), Vector3(0, 2.5f, 3)), 1e-4f);
  EXPECT_LT(glm::distance(at(200, 50), Vector3(2, 2, 3)), 1e-4f);

  plate.SetActive(false);
  // This call replaces the vector that world refers to, so the earlier entries must not be read
  // after it.
  EXPECT_TRUE(scene.ui().BuildWorldCanvases().empty());
}

TEST_F(UiPainterTest, CyrillicTextIsDrawnGlyphByGlyph) {
  ASSERT_NE(UiPainter::Font(), nullptr);
  // The letter Ё lies outside the contiguous block from А to я, so it needs its own check. The
  // lookup without fallback returns null for a glyph that was not baked, where the ordinary one
  // would give a substitute.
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
  // The shadow is a second copy of the six letters in its own colour, so it adds as many indices
  // as the text.
  EXPECT_EQ(Find(data, label.shadowColor).vertices, 6 * 6);
  EXPECT_GE(glyphs.min.x, 100);
  // The label's lower edge is 100 above the bottom, which is 500 from the top.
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
  // The threshold is 32 pixels, more than one line of size 20 can cover.
  EXPECT_GT(wrapped.max.y - wrapped.min.y, 2 * 20 - 8);  // several lines
  EXPECT_GE(wrapped.min.y, 600 - 300);
  EXPECT_NEAR(wrapped.max.y, 600, 8);  // resting on the bottom edge
  // The same text now stays on one line, so its height must fall below 21 pixels.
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
  // ClipRect holds left, top, right and bottom. The row would reach x = 400, but the clip ends at
  // the view's right edge, 200, and starts at its top, 600 - 200 = 400 from the top.
  EXPECT_FLOAT_EQ(p.clips[0].x, 100);
  EXPECT_FLOAT_EQ(p.clips[0].z, 200);
  EXPECT_FLOAT_EQ(p.clips[0].y, 600 - 200);
}

TEST_F(UiPainterTest, PaintingLeavesTheCallersContextAlone) {
  // Whatever is current here, null included, must be current again after two painters, each with a
  // context of its own, have drawn.
  ImGuiContext* before = ImGui::GetCurrentContext();
  UiTestScene other;
  scene.ui().BuildDrawData();
  other.ui().BuildDrawData();
  EXPECT_EQ(ImGui::GetCurrentContext(), before);
}

}  // namespace
}  // namespace platform
