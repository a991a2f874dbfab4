// What is blended into the OpenGL picture after the opaque meshes: particles, world-space
// canvases, and UI images drawn from textures.
#include <gtest/gtest.h>

#include "platform/fx/particle_system.h"
#include "platform/render/gl_test_fixture.h"
#include "platform/render/texture_library.h"
#include "platform/render/ui_connection.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace platform {
namespace {

// Particles that stay where they are born, for as long as the test runs.
ParticleSystem& StillParticles(World& world, Vector3 at, Color color, float size) {
  GameObject& o = world.CreateGameObject("Particles");
  o.transform().SetPosition(at);
  ParticleSystem& s = o.AddComponent<ParticleSystem>();
  s.Stop(false, true);
  s.rateOverTime = 0;
  s.startSpeed = {0, 0};
  s.startLifetime = {100, 100};
  s.startSize = {size, size};
  s.startColor = color;
  s.shapeAngle = 0;
  s.Emit(1);
  return s;
}

// A world canvas of 1 x 0.5 m filled with one colour, facing the way `camera` looks.
GameObject& Plate(World& world, Vector3 at, const Camera& camera, Color color) {
  GameObject& plate = world.CreateGameObject("Plate");
  plate.transform().SetPosition(at);
  plate.transform().SetRotation(camera.transform().Rotation());
  plate.transform().SetLocalScale(Vector3(0.01f));
  plate.AddComponent<RectTransform>().sizeDelta = {100, 50};
  plate.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
  GameObject& fill = world.CreateGameObject("Fill", &plate.transform());
  fill.AddComponent<RectTransform>().Stretch();
  fill.AddComponent<Image>().color = color;
  return plate;
}

bool Near(Rgb c, Rgb want, int tolerance = 30) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance;
}

TEST_F(GlScreenshot, ParticlesFaceTheCameraAndHideBehindWhatIsInFront) {
  const Vector3 open{1.6f, 1.6f, 0};    // against the sky and the ground
  const Vector3 hidden{0, 0.5f, 1.5f};  // behind the box
  StillParticles(*world, open, {0, 1, 0, 1}, 0.6f);
  StillParticles(*world, hidden, {0, 1, 0, 1}, 0.6f);
  const Picture image = Draw();
  const Rgb seen = Seen(image, *camera, open);
  EXPECT_GT(seen.g, 200) << "the particle is not drawn: " << seen.r << "," << seen.g << "," << seen.b;
  EXPECT_LT(seen.r, 60);
  // A soft disc: its corner shows what is behind it.
  const Rgb corner = Seen(image, *camera, open + camera->transform().Right() * 0.29f + camera->transform().Up() * 0.29f);
  EXPECT_LT(corner.g, seen.g - 60);
  const Rgb box = Seen(image, *camera, {0, 0.5f, -0.5f});
  EXPECT_GT(box.r, 2 * box.g) << "a particle behind the box shows through it";
  EXPECT_EQ(Renderer().Stats().drawCalls, 4);
  ASSERT_TRUE(Renderer().CaptureScreenshot(std::filesystem::temp_directory_path() / "rubble_render_particles.png"));
}

TEST_F(GlScreenshot, WorldCanvasesAreDrawnAtTheirTransformBehindWhatIsInFront) {
  UiSystem& ui = world->GetSystem<UiSystem>();
  ConnectUiToRenderer(ui, Renderer());
  const Vector3 open{-1.8f, 1.8f, 0};
  Plate(*world, open, *camera, {0, 0, 1, 1});
  Plate(*world, {0, 0.5f, 1.5f}, *camera, {1, 1, 0, 1});  // behind the box
  GameObject& label = world->CreateGameObject("Label", &Plate(*world, {1.8f, 1.8f, 0}, *camera, {1, 1, 1, 1}).transform());
  label.AddComponent<RectTransform>().Stretch();
  Text& text = label.AddComponent<Text>();
  text.text = "MMMM";
  text.fontSize = 24;
  text.wrap = false;
  text.color = {0, 0, 0, 1};
  text.alignment = TextAnchor::MiddleCenter;
  const Picture image = Draw();
  EXPECT_TRUE(Near(Seen(image, *camera, open), {0, 0, 255})) << "the canvas is not drawn at its place";
  const Rgb box = Seen(image, *camera, {0, 0.5f, -0.5f});
  EXPECT_GT(box.r, 2 * box.g) << "a canvas behind the box shows through it";
  // The text darkens the middle of its white plate.
  int dark = 0;
  for (float x = -0.3f; x <= 0.3f; x += 0.02f) {
    const Rgb c = Seen(image, *camera, Vector3(1.8f, 1.8f, 0) + camera->transform().Right() * x);
    dark += c.r < 100;
  }
  EXPECT_GT(dark, 3) << "the canvas's text is not drawn";
  ASSERT_TRUE(Renderer().CaptureScreenshot(std::filesystem::temp_directory_path() / "rubble_render_canvases.png"));
  Renderer().SetOverlay(nullptr, nullptr);
  Renderer().SetWorldCanvases(nullptr);
}

TEST_F(GlScreenshot, UiImagesDrawTheirTextureUpright) {
  // Red above, blue below, as the picture would be seen.
  auto picture = std::make_shared<Texture>(8, 8, Color{0, 0, 1, 1});
  for (int y = 4; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) picture->SetPixel(x, y, {1, 0, 0, 1});
  }
  TextureLibrary::Register("Icons/TestTwoColours", picture);
  UiSystem& ui = world->GetSystem<UiSystem>();
  ui.SetScreenSize({320, 240});
  ConnectUiToRenderer(ui, Renderer());
  GameObject& canvas = world->CreateGameObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  GameObject& icon = world->CreateGameObject("Icon", &canvas.transform());
  RectTransform& rect = icon.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
  rect.anchoredPosition = {20, 20};
  rect.sizeDelta = {100, 100};
  icon.AddComponent<Image>().sprite = "Icons/TestTwoColours";
  const Picture image = Draw();
  // Rows of the picture run from the top; the icon covers rows 120 to 220.
  EXPECT_TRUE(Near(PixelAt(image, 70, 140), {255, 0, 0})) << "the top of the icon is not red";
  EXPECT_TRUE(Near(PixelAt(image, 70, 200), {0, 0, 255})) << "the bottom of the icon is not blue";
  Renderer().SetOverlay(nullptr, nullptr);
  Renderer().SetWorldCanvases(nullptr);
  TextureLibrary::Clear();
}

}  // namespace
}  // namespace platform
