// The OpenGL backend on a real (or virtual) display: a lit red box on a grey plane under the sun.
#include "platform/render/gl_test_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>
#include <stb_image.h>

#include "platform/fx/fx_types.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/render/combine_meshes.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/lod_group.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_connection.h"
#include "platform/render/window.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace platform {
namespace {

// Checks the saved file against the picture read back, then checks colours at chosen world points.
// No frame is stepped between the capture and the read, so both show the same one.
TEST_F(GlScreenshot, LitRedBoxOnAGreyPlane) {
  world->StepFrames(2);
  const auto file = std::filesystem::temp_directory_path() / "rubble_render_test.png";
  ASSERT_TRUE(Renderer().CaptureScreenshot(file));
  Picture image = Renderer().ReadScreen();
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 240);

  int w = 0, h = 0, channels = 0;
  unsigned char* png = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  ASSERT_TRUE(png) << "the screenshot is not a readable PNG";
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  // Four channels were asked of stbi_load, so the file and the picture can be compared byte by
  // byte; a flipped or shifted row fails too.
  EXPECT_TRUE(std::equal(png, png + image.pixels.size(), image.pixels.begin()));
  stbi_image_free(png);

  // A point far behind and above the box. Should it project outside the picture, PixelAt takes the
  // nearest edge pixel instead.
  const Rgb sky = Seen(image, *camera, {0, 30, 100});
  const Rgb ground = Seen(image, *camera, {2.5f, 0, -1.5f});
  const Rgb box = Seen(image, *camera, {0, 0.5f, -0.5f});
  const Rgb top = Seen(image, *camera, {0, 1, 0});
  EXPECT_GT(sky.b, sky.r) << "the sky is not sky-coloured";
  EXPECT_NEAR(ground.r, ground.g, 12) << "the ground is not grey";
  EXPECT_GT(ground.r, 40) << "the ground is unlit";
  for (Rgb c : {box, top}) {
    // The material is 0.9 red against 0.1 green and blue, so a factor of two leaves room for the
    // tint of the light. The floor of 60 further down rules out a nearly black box that still has
    // the right ratio.
    EXPECT_GT(c.r, 2 * c.g) << "the box is not red: " << c.r << "," << c.g << "," << c.b;
    EXPECT_GT(c.r, 2 * c.b);
    EXPECT_GT(c.r, 60) << "the box is unlit";
  }
  // The sun lights the top and the front differently: the box is shaded, not flat.
  EXPECT_NE(box.r, top.r);
}

// Draws twice with one material and changes just the named float in between, so the swap of
// colours can come from nothing else. A value of 0.5 along {1, 0} is half the texture's width.
TEST_F(GlScreenshot, ANamedFloatSlidesTheTexture) {
  // The ground's texture: its left half red, its right half green.
  auto texture = std::make_shared<Texture>(64, 64, Color{0, 1, 0, 1});
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 32; ++x) texture->SetPixel(x, y, {1, 0, 0, 1});
  }
  auto material = std::make_shared<Material>("Track");
  material->mainTexture = texture;
  material->textureOffsetFloat = "_Travel";
  material->textureOffsetDirection = {1, 0};
  world->Find("Ground")->GetComponent<MeshRenderer>()->SetSharedMaterial(material);
  // The extra 20 keeps dark pixels from passing: black fails, and a red of 90 needs a green below
  // 35.
  auto isRed = [](Rgb c) { return c.r > 2 * c.g + 20; };
  auto isGreen = [](Rgb c) { return c.g > 2 * c.r + 20; };
  const Vector3 left{-2.5f, 0, -1.5f};
  const Vector3 right{2.5f, 0, -1.5f};
  Picture still = Draw();
  EXPECT_TRUE(isRed(Seen(still, *camera, left)));
  EXPECT_TRUE(isGreen(Seen(still, *camera, right)));
  material->SetFloat("_Travel", 0.5f);
  Picture moved = Draw();
  EXPECT_TRUE(isGreen(Seen(moved, *camera, left))) << "half a texture along, the halves trade places";
  EXPECT_TRUE(isRed(Seen(moved, *camera, right)));
}

// Counts uploads step by step: the ground and the box at first, none while nothing changes, and
// none again once the new colours have been drawn.
TEST_F(GlScreenshot, MeshesAreUploadedOnlyWhenTheyChange) {
  world->Step(1.0f / 60.0f);
  EXPECT_EQ(Renderer().Stats().meshUploads, 2);
  EXPECT_GT(Renderer().Stats().gpuMemoryBytes, 0u);
  world->Step(1.0f / 60.0f);
  EXPECT_EQ(Renderer().Stats().meshUploads, 0);
  GameObject* box = world->Find("Box");
  ASSERT_TRUE(box);
  Mesh& own = box->GetComponent<MeshFilter>()->mesh();
  std::vector<Color> green(static_cast<std::size_t>(own.VertexCount()), Color{0, 1, 0, 1});
  own.SetColors(green);
  // Draw steps two frames, so the changed mesh is uploaded in there and the step after it should
  // find nothing to do. The material's 0.9, 0.1, 0.1 times a green vertex leaves 0, 0.1, 0, a dark
  // green, hence the test that green merely exceeds red.
  const Rgb recoloured = Seen(Draw(), *camera, {0, 1, 0});
  EXPECT_GT(recoloured.g, recoloured.r) << "the changed colours are not drawn";
  world->Step(1.0f / 60.0f);
  EXPECT_EQ(Renderer().Stats().meshUploads, 0);
}

// Rewrites the two slots in turn and draws after each write, to see that one slot changes and the
// other stays.
TEST_F(GlScreenshot, AMeshWrittenInPartsIsDrawnAsWritten) {
  // The box becomes two cubes in slots of one mesh: one where it stood, one beside it.
  GameObject* box = world->Find("Box");
  ASSERT_TRUE(box);
  Mesh& own = box->GetComponent<MeshFilter>()->mesh();
  auto cubeAt = [](Vector3 p) {
    Mesh part;
    CombineMeshes(part, {{Primitives::Cube(), 0, glm::translate(Matrix4x4(1), p)}});
    return part;
  };
  CombineMeshes(own, {{std::make_shared<Mesh>(cubeAt({0, 0, 0})), 0, Matrix4x4(1)},
                      {std::make_shared<Mesh>(cubeAt({1.6f, 0, 0})), 0, Matrix4x4(1)}});
  // Covers the later write as well: the second cube moves up to y = 2, so its top is at 2.5, and
  // its right side is at 1.6 + 0.5 = 2.1.
  own.SetBounds(Bounds::FromMinMax({-0.5f, -0.5f, -0.5f}, {2.1f, 2.5f, 0.5f}));
  // The group last measured the single cube of SetUp, and the mesh is now larger.
  box->GetComponent<LODGroup>()->RecalculateBounds();
  // A cube takes 24 vertices and 36 indices, so the second slot starts at vertex 24 and index 36.
  const Mesh::Slot first{0, 24, 0, 36}, second{24, 24, 36, 36};
  auto isRed = [](Rgb c) { return c.r > 2 * c.g + 20; };
  // World points on the front faces at z = -0.5. The box stands at y = 0.5, so the mesh's own y =
  // 2 appears at 2.5.
  const Vector3 middle{0, 0.5f, -0.5f}, beside{1.6f, 0.5f, -0.5f}, above{1.6f, 2.5f, -0.5f};
  Picture both = Draw();
  ASSERT_TRUE(isRed(Seen(both, *camera, middle)));
  ASSERT_TRUE(isRed(Seen(both, *camera, beside)));

  // Each write goes by range into the buffers already on the GPU.
  ASSERT_TRUE(own.WritePart(Mesh(), first));
  Picture one = Draw();
  EXPECT_FALSE(isRed(Seen(one, *camera, middle))) << "the emptied slot is still drawn";
  EXPECT_TRUE(isRed(Seen(one, *camera, beside)));
  ASSERT_TRUE(own.WritePart(cubeAt({1.6f, 2, 0}), second));
  Picture moved = Draw();
  EXPECT_FALSE(isRed(Seen(moved, *camera, beside))) << "the rewritten slot is drawn as it was";
  EXPECT_TRUE(isRed(Seen(moved, *camera, above)));
}

// The window goes while the world still runs. Frames must go on and count their two draws, the
// ground and the box, while reading the screen gives no pixels. TearDown then resets a window that
// is already null, which does nothing.
TEST_F(GlScreenshot, ClosingTheWindowFirstFallsBackToTheNullBackend) {
  world->Step(1.0f / 60.0f);
  window.reset();
  EXPECT_FALSE(Renderer().HasWindow());
  world->Step(1.0f / 60.0f);
  EXPECT_EQ(Renderer().Stats().drawCalls, 2);
  EXPECT_TRUE(Renderer().ReadScreen().pixels.empty());
}

// Compares each setting with one plain picture taken without shadows. Every case starts from
// default settings with shadows off and then makes its own change, so a difference belongs to that
// case and not to the one before.
TEST_F(GlScreenshot, EveryQualitySettingChangesThePicture) {
  // Fine checks on the ground, which the texture limit blurs away.
  Material& ground = world->Find("Ground")->GetComponent<MeshRenderer>()->material();
  ground.mainTexture = Texture::Checker(256, 64, {1, 1, 1, 1}, {0.3f, 0.3f, 0.3f, 1});
  // The light has its own shadow setting beside the quality one. It is set before the plain
  // picture, so that the shadow case differs from it in quality alone.
  sun->shadows = LightShadows::Hard;
  Renderer().Quality().shadows = ShadowQuality::Disable;
  const Picture plain = Draw();
  struct Case {
    const char* name;
    void (*apply)(QualitySettings&);
  };
  // The LOD bias case leans on the LODGroup that SetUp gives the box, with its single level at
  // 0.1. The colour cases also switch colorAdjustments on along with the value they change.
  const Case cases[] = {
      {"shadows", [](QualitySettings& q) { q.shadows = ShadowQuality::All; }},
      {"texture limit", [](QualitySettings& q) { q.masterTextureLimit = 4; }},
      {"LOD bias", [](QualitySettings& q) { q.lodBias = 0.1f; }},
      {"FXAA", [](QualitySettings& q) { q.antiAliasing = AntiAliasing::Fxaa; }},
      {"SMAA-like", [](QualitySettings& q) { q.antiAliasing = AntiAliasing::Smaa; }},
      {"bloom", [](QualitySettings& q) { q.bloom = true; }},
      {"saturation", [](QualitySettings& q) { q.colorAdjustments = true; q.saturation = -100; }},
      {"exposure", [](QualitySettings& q) { q.colorAdjustments = true; q.postExposure = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QualitySettings q;
    q.shadows = ShadowQuality::Disable;
    c.apply(q);
    Renderer().Quality() = q;
    const Picture changed = Draw();
    // Vectors of different sizes are unequal too, so the size is checked first; otherwise a failed
    // read would count as a changed picture.
    ASSERT_EQ(changed.pixels.size(), plain.pixels.size());
    EXPECT_NE(changed.pixels, plain.pixels);
  }
  // Specific looks: the box's shadow darkens the ground behind it, no saturation leaves it grey.
  Renderer().Quality() = {};
  // This spot is behind the box and to its left, on the side away from the sun. Both readings use
  // the same point, so the checks of the texture cancel out and the shadow remains.
  const Vector3 shaded{-0.7f, 0, 0.3f};
  const Rgb lit = Seen(plain, *camera, shaded);
  const Rgb dark = Seen(Draw(), *camera, shaded);
  EXPECT_LT(dark.r + 20, lit.r) << "no shadow behind the box";
  Renderer().Quality().shadows = ShadowQuality::Disable;
  Renderer().Quality().colorAdjustments = true;
  Renderer().Quality().saturation = -100;
  const Rgb grey = Seen(Draw(), *camera, {0, 0.5f, -0.5f});
  EXPECT_NEAR(grey.r, grey.g, 3);
}

// Draws plain rectangles through ImGui while bloom and full desaturation are on. Pure green that
// comes back as exactly 0 and 255 has passed through neither.
TEST_F(GlScreenshot, TheOverlayIsDrawnOverThePostEffects) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(320, 240);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Fetching the pixels builds the font atlas, which has to be ready before NewFrame.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ImGui::NewFrame();
  ImGui::GetForegroundDrawList()->AddRectFilled({10, 10}, {110, 60}, IM_COL32(0, 255, 0, 255));
  ImGui::GetForegroundDrawList()->AddRectFilled({10, 200}, {110, 230}, IM_COL32(255, 255, 255, 255), 0, 0);
  ImGui::Render();
  // The draw data stays valid until the next NewFrame, so both frames stepped by Draw can show the
  // same rectangles.
  Renderer().SetOverlay([] { return ImGui::GetDrawData(); }, io.Fonts);
  Renderer().Quality().bloom = true;
  Renderer().Quality().colorAdjustments = true;
  Renderer().Quality().saturation = -100;
  const Picture image = Draw();
  const Rgb green = PixelAt(image, 60, 35);
  // Row 35 is in the green rectangle. Were the overlay upside down, row 204 would appear here,
  // inside the white one, and red would be 255.
  EXPECT_EQ(green.r, 0);
  EXPECT_EQ(green.g, 255) << "the overlay is missing, upside down, or passed through the post effects";
  const Rgb below = PixelAt(image, 60, 215);
  EXPECT_EQ(below.b, 255);
  // Outside the overlay the scene is still there, desaturated.
  const Rgb box = Seen(image, *camera, {0, 0.5f, -0.5f});
  EXPECT_NEAR(box.r, box.g, 3);
  // The renderer's overlay refers to this context's draw data and fonts, so the world goes first.
  world.reset();
  ImGui::DestroyContext(context);
}

TEST_F(GlScreenshot, TheUiTestSceneDrawsOverTheScene) {
  RegisterUiTypes(TypeRegistry::Instance());
  ASSERT_TRUE(Content::LoadScene(*world, {-1, "UiTest"}));
  UiSystem& ui = world->GetSystem<UiSystem>();
  // Matches the fixture's 320 by 240 window, so the UI is laid out for the picture that is read
  // back.
  ui.SetScreenSize({320, 240});
  Renderer().SetOverlay([&ui] { return &ui.BuildDrawData(); }, &UiPainter::FontAtlas());
  const Picture plain = [&] {
    Renderer().SetOverlay(nullptr, nullptr);
    return Draw();
  }();
  Renderer().SetOverlay([&ui] { return &ui.BuildDrawData(); }, &UiPainter::FontAtlas());
  const Picture withUi = Draw();
  ASSERT_TRUE(Renderer().CaptureScreenshot(std::filesystem::temp_directory_path() / "rubble_render_ui.png"));
  int changed = 0;
  // Steps by pixel and compares the red byte alone. The limit of 1000 is a little over 1% of the
  // 76800 pixels.
  for (std::size_t i = 0; i < withUi.pixels.size(); i += 4) changed += withUi.pixels[i] != plain.pixels[i];
  EXPECT_GT(changed, 1000) << "the UI is not drawn";
}

TEST_F(GlScreenshot, TheRenderTestSceneDrawsItsObjects) {
  RegisterRenderTypes(TypeRegistry::Instance());
  RegisterUiTypes(TypeRegistry::Instance());
  RegisterFxTypes(TypeRegistry::Instance());
  UiSystem& ui = world->GetSystem<UiSystem>();
  ui.SetScreenSize({320, 240});
  ConnectUiToRenderer(ui, Renderer());
  ASSERT_TRUE(Content::LoadScene(*world, {-1, "RenderTest"}));
  world->StepFrames(20);
  // Six meshes, the embers and the nameplate.
  EXPECT_EQ(Renderer().Stats().drawCalls, 8);
  const auto file = std::filesystem::temp_directory_path() / "rubble_render_scene.png";
  ASSERT_TRUE(Renderer().CaptureScreenshot(file));
  // Camera::Main takes no world as an argument, so this scope names the one to search.
  World::Scope scope(*world);
  const Picture image = Renderer().ReadScreen();
  const Rgb box = Seen(image, *Camera::Main(), {0, 0.5f, -0.5f});
  EXPECT_GT(box.r, 2 * box.g);
  // The health icon from content/textures, in the lower-left corner.
  const Rgb icon = PixelAt(image, 6 + 8, 240 - 6 - 8);
  EXPECT_GT(icon.r, 2 * icon.g) << "the HUD icon is not drawn: " << icon.r << "," << icon.g << "," << icon.b;
  // Clears both hooks while the UI system still exists, so the renderer holds none when TearDown
  // destroys the world.
  Renderer().SetOverlay(nullptr, nullptr);
  Renderer().SetWorldCanvases(nullptr);
}

}  // namespace
}  // namespace platform
