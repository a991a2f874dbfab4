/*
 * Steps a small world and checks what the renderer handed to its null backend, which records the
 * last views, lighting, quality, keywords and overlay textures instead of drawing. The fixture
 * gives each test its own world with one camera; the tests add boxes, lights, volumes or canvases
 * to it. Most changes reach the recorded data only through world.Step, so a test steps again after
 * each change, while calls to BuildLighting read the present state directly.
 */
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/object/layers.h"
#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null_backend.h"
#include "platform/render/post_effects.h"
#include "platform/render/primitives.h"
#include "platform/render/texture_library.h"

namespace platform {
namespace {

struct RendererTest : ::testing::Test {
  // Must stay the first member: the renderer and camera references below are initialised from it.
  World world;
  Renderer& renderer = world.GetSystem<Renderer>();
  Camera& camera = world.CreateGameObject("cam").AddComponent<Camera>();
  // The cast holds because a renderer starts with the null backend and no test here calls
  // UseWindow.
  NullBackend& Null() { return static_cast<NullBackend&>(renderer.Backend()); }

  // Places a cube and returns its renderer for further changes. Without a material the box is
  // drawn with the renderer's default one.
  MeshRenderer& Box(Vector3 at, MaterialPtr material = nullptr) {
    GameObject& o = world.CreateGameObject("box");
    o.transform().SetPosition(at);
    o.AddComponent<MeshFilter>().sharedMesh = Primitives::Cube();
    auto& r = o.AddComponent<MeshRenderer>();
    if (material) r.SetSharedMaterial(material);
    return r;
  }
};

TEST_F(RendererTest, DrawsWhatTheCameraSeesAndCountsIt) {
  Box({0, 0, 5});
  Box({0, 0, -5});   // behind
  Box({200, 0, 5});  // far outside the view
  MeshRenderer& off = Box({1, 0, 5});
  // Disabling takes the box off the renderer's list, so it is neither drawn nor counted as culled.
  off.SetEnabled(false);
  world.Step(0.016f);
  ASSERT_EQ(Null().LastViews().size(), 1u);
  EXPECT_EQ(Null().LastViews()[0].opaque.size(), 1u);
  EXPECT_EQ(renderer.Stats().drawCalls, 1);
  // A cube has six faces of two triangles. The two culled boxes below are the one behind the
  // camera and the one far to the side.
  EXPECT_EQ(renderer.Stats().triangles, 12u);
  EXPECT_EQ(renderer.Stats().culled, 2);
  EXPECT_GT(renderer.Stats().framesPerSecond, 0);
  EXPECT_GT(renderer.Stats().processMemoryBytes, 0u);
}

TEST_F(RendererTest, CullingMaskSkipsLayers) {
  MeshRenderer& r = Box({0, 0, 5});
  r.gameObject().SetLayer(5);
  // First the mask holds each layer but the box's, then that layer alone, so both outcomes come
  // from the mask and not from the box's position.
  camera.cullingMask = Layers::kAll & ~Layers::Bit(5);
  world.Step(0.016f);
  EXPECT_TRUE(Null().LastViews()[0].opaque.empty());
  camera.cullingMask = Layers::Bit(5);
  world.Step(0.016f);
  EXPECT_EQ(Null().LastViews()[0].opaque.size(), 1u);
}

TEST_F(RendererTest, CamerasDrawByDepthAndTransparentFarToNear) {
  auto& second = world.CreateGameObject("ui").AddComponent<Camera>();
  // This camera was created after the fixture's one, so only the lower depth can put it first.
  second.depth = -1;
  second.clearFlags = CameraClearFlags::SolidColor;
  second.backgroundColor = {1, 0, 0, 1};
  camera.clearFlags = CameraClearFlags::Depth;
  auto glass = std::make_shared<Material>("Glass");
  glass->transparent = true;
  // Added near box first, so the expected order can come only from the sort.
  Box({0, 0, 5}, glass);
  Box({0, 0, 20}, glass);
  world.Step(0.016f);
  const auto& views = Null().LastViews();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].clear, (Color{1, 0, 0, 1}));
  // The Depth camera draws second and must keep the red picture beneath it.
  EXPECT_FALSE(views[1].clearColor);
  ASSERT_EQ(views[1].transparent.size(), 2u);
  EXPECT_GT(views[1].transparent[0].viewDepth, views[1].transparent[1].viewDepth);
}

TEST_F(RendererTest, SubMeshesUseTheirSlotsAndTheLastSlotRepeats) {
  MeshRenderer& r = Box({0, 0, 5});
  Mesh& mesh = r.GetComponent<MeshFilter>()->mesh();
  // The 36 indices of the cube are dealt out as three sub-meshes of 12, each of which is one draw.
  auto all = mesh.Triangles(0);
  mesh.SetSubMeshCount(3);
  mesh.SetTriangles({all.begin(), all.begin() + 12}, 0);
  mesh.SetTriangles({all.begin() + 12, all.begin() + 24}, 1);
  mesh.SetTriangles({all.begin() + 24, all.end()}, 2);
  auto a = std::make_shared<Material>("A"), b = std::make_shared<Material>("B");
  // Two slots for three sub-meshes: they take A, B and B.
  r.sharedMaterials = {a, b};
  world.Step(0.016f);
  const auto& draws = Null().LastViews()[0].opaque;
  ASSERT_EQ(draws.size(), 3u);
  // Counted, not checked by position, because opaque draws are sorted by material address, which
  // puts A or B first by chance.
  int withB = 0;
  for (const DrawItem& d : draws) withB += d.material == b;
  EXPECT_EQ(withB, 2);
}

TEST_F(RendererTest, SunIsTheSettingOrTheBrightestDirectionalLight) {
  auto& dim = world.CreateGameObject("dim").AddComponent<Light>();
  dim.intensity = 0.5f;
  auto& bright = world.CreateGameObject("bright").AddComponent<Light>();
  bright.intensity = 2;
  // A pitch of 90 degrees turns the forward axis straight down, hence the y of -1 below. It also
  // tells this light's direction from that of the dim one.
  bright.transform().SetEulerAngles({90, 0, 0});
  auto& lamp = world.CreateGameObject("lamp").AddComponent<Light>();
  lamp.type = LightType::Point;
  FrameLighting l = renderer.BuildLighting();
  EXPECT_FLOAT_EQ(l.sunIntensity, 2);
  EXPECT_NEAR(l.sunDirection.y, -1, 1e-5f);
  // The lamp is a point light and so no candidate for the sun.
  EXPECT_EQ(l.points.size(), 1u);
  // The setting wins although the other light is four times as bright.
  renderer.Settings().sun = &dim;
  EXPECT_FLOAT_EQ(renderer.BuildLighting().sunIntensity, 0.5f);
  // The bright light does not step in for a named sun that is disabled.
  dim.SetEnabled(false);
  EXPECT_FALSE(renderer.BuildLighting().hasSun);
}

TEST_F(RendererTest, TheFourEnabledPointLightsNearestTheCameraAreDrawn) {
  for (float z : {30.0f, 2.0f, 10.0f, 1.0f, 5.0f, 20.0f, -3.0f}) {
    GameObject& o = world.CreateGameObject("lamp");
    o.transform().SetPosition({0, 0, z});
    auto& lamp = o.AddComponent<Light>();
    lamp.type = LightType::Point;
    // The nearest lamp is switched off, so it would show up at once if disabled lights were still
    // considered.
    if (z == 1.0f) lamp.SetEnabled(false);
  }
  // Moves the camera, draws a frame and returns the z of the lights the backend received, in their
  // order.
  auto drawnAt = [&](float cameraZ) {
    camera.transform().SetPosition({0, 0, cameraZ});
    world.Step(0.016f);
    std::vector<float> z;
    for (const PointLightData& p : Null().LastLighting().points) z.push_back(p.position.z);
    return z;
  };
  // The distances from 0 are 2, 3, 5 and 10; the lamps at 20 and 30 fall outside the limit of
  // four.
  EXPECT_EQ(drawnAt(0), (std::vector<float>{2, -3, 5, 10}));
  // Equally near ones keep the order they were enabled in.
  EXPECT_EQ(drawnAt(25), (std::vector<float>{30, 20, 10, 5}));
  // Seven lamps less the disabled one: the limit applies per camera, not in BuildLighting.
  EXPECT_EQ(renderer.BuildLighting().points.size(), 6u);
}

TEST_F(RendererTest, GlobalKeywordsReachTheBackend) {
  EXPECT_FALSE(renderer.IsKeywordEnabled("_SHADERNORMALS"));
  renderer.EnableKeyword("_SHADERNORMALS");
  // Enabled twice on purpose: the single disable below must still switch it off.
  renderer.EnableKeyword("_SHADERNORMALS");
  world.Step(0.016f);
  EXPECT_TRUE(renderer.IsKeywordEnabled("_SHADERNORMALS"));
  EXPECT_EQ(Null().LastKeywords(), (ShaderKeywords{"_SHADERNORMALS"}));
  renderer.DisableKeyword("_SHADERNORMALS");
  // Disabling a keyword that was never set must do nothing.
  renderer.DisableKeyword("_NEVER_SET");
  world.Step(0.016f);
  EXPECT_FALSE(renderer.IsKeywordEnabled("_SHADERNORMALS"));
  EXPECT_TRUE(Null().LastKeywords().empty());
}

TEST_F(RendererTest, SceneSectionSetsAmbientFogSkyAndSun) {
  auto& sun = world.CreateGameObject("Sun").AddComponent<Light>();
  // Starts before the section is applied, so that it catches the error about the malformed value.
  LogCapture log;
  RenderSettings::ApplySceneSection(world, nlohmann::json::parse(R"({
    "ambient": [0.1, 0.2, 0.3], "ambientIntensity": 2, "fog": true, "fogColor": "#ff0000",
    "fogDensity": 0.05, "sky": [0, 0, 1], "sun": "Sun", "reflectionIntensity": "shiny"})"));
  const RenderSettings& s = renderer.Settings();
  EXPECT_TRUE(s.fog);
  EXPECT_EQ(s.fogColor, (Color{1, 0, 0, 1}));
  EXPECT_EQ(s.sun.Get(), &sun);
  EXPECT_EQ(s.skyColor, (Color{0, 0, 1, 1}));
  FrameLighting l = renderer.BuildLighting();
  // Blue 0.3 times the ambient intensity of 2.
  EXPECT_FLOAT_EQ(l.ambient.b, 0.6f);
  // A malformed value is reported and leaves the setting as it was.
  EXPECT_TRUE(log.Has("reflectionIntensity"));
  EXPECT_FLOAT_EQ(s.reflectionIntensity, 1);
  EXPECT_FLOAT_EQ(s.fogDensity, 0.05f);
  // No object has this name, which must be reported by name.
  RenderSettings::ApplySceneSection(world, nlohmann::json::parse(R"({"sun": "Moon"})"));
  EXPECT_TRUE(log.Has("Moon"));
}

TEST_F(RendererTest, QualityReachesTheBackendAndScreenshotNeedsAPicture) {
  renderer.Quality().antiAliasing = AntiAliasing::Fxaa;
  renderer.Quality().masterTextureLimit = 2;
  world.Step(0.016f);
  // Equal because no volume is enabled; one would change the copy that the backend gets.
  EXPECT_EQ(Null().LastQuality(), renderer.Quality());
  LogCapture log;
  // The null backend has no pixels to read, so the call fails before it comes to writing a file.
  EXPECT_FALSE(renderer.CaptureScreenshot("never.png"));
  EXPECT_TRUE(log.Has("without a window"));
}

TEST_F(RendererTest, ShadowCastersIncludeUnseenOnesNearTheCamera) {
  Box({0, 0, 5});
  Box({0, 0, -5});   // behind the camera, near
  Box({0, 0, -200});  // beyond the shadow distance
  // Visible but no caster, so it counts among the opaque draws below and not among the shadow
  // casters.
  Box({0, 0, 8}).shadowCastingMode = ShadowCasting::Off;
  world.Step(0.016f);
  EXPECT_TRUE(Null().LastViews()[0].shadowCasters.empty()) << "no sun casts shadows yet";
  auto& sun = world.CreateGameObject("Sun").AddComponent<Light>();
  sun.shadows = LightShadows::Soft;
  world.Step(0.016f);
  // Drawn are the boxes at 5 and 8. The casters are those at 5 and -5, the second one unseen but
  // near.
  EXPECT_EQ(Null().LastViews()[0].opaque.size(), 2u);
  EXPECT_EQ(Null().LastViews()[0].shadowCasters.size(), 2u);
  EXPECT_EQ(Null().LastLighting().sunShadows, LightShadows::Soft);
  renderer.Quality().shadows = ShadowQuality::HardOnly;
  world.Step(0.016f);
  // The light itself still asks for Soft; the quality setting lowers it for the frame.
  EXPECT_EQ(Null().LastLighting().sunShadows, LightShadows::Hard);
  renderer.Quality().shadows = ShadowQuality::Disable;
  world.Step(0.016f);
  EXPECT_TRUE(Null().LastViews()[0].shadowCasters.empty());
}

TEST_F(RendererTest, EnabledPostVolumesOverrideTheQualitySwitches) {
  auto& bloom = world.CreateGameObject("BloomPp").AddComponent<Bloom>();
  bloom.intensity = 3;
  auto& grade = world.CreateGameObject("Grade").AddComponent<ColorAdjustments>();
  grade.saturation = 20;
  // Enabled after the other volume, so its saturation is the one expected first.
  auto& hurt = world.CreateGameObject("ColorAdjPp").AddComponent<ColorAdjustments>();
  hurt.saturation = -75;
  world.Step(0.016f);
  EXPECT_TRUE(Null().LastQuality().bloom);
  EXPECT_FLOAT_EQ(Null().LastQuality().bloomIntensity, 3);
  EXPECT_TRUE(Null().LastQuality().colorAdjustments);
  EXPECT_FLOAT_EQ(Null().LastQuality().saturation, -75);
  // Deactivating the object must withdraw the volume just as disabling the component does. The
  // older volume with 20 then applies again.
  hurt.gameObject().SetActive(false);
  bloom.SetEnabled(false);
  world.Step(0.016f);
  EXPECT_FALSE(Null().LastQuality().bloom);
  EXPECT_FLOAT_EQ(Null().LastQuality().saturation, 20);
  grade.SetEnabled(false);
  // With no volume left, the renderer's own quality value passes through unchanged.
  renderer.Quality().saturation = 5;
  world.Step(0.016f);
  EXPECT_FALSE(Null().LastQuality().colorAdjustments);
  EXPECT_FLOAT_EQ(Null().LastQuality().saturation, 5);
}

TEST_F(RendererTest, WorldCanvasesReachTheCamerasThatSeeTheirLayerFarToNear) {
  ImDrawList* near = reinterpret_cast<ImDrawList*>(0x10);  // never read by the null backend
  ImDrawList* far = reinterpret_cast<ImDrawList*>(0x20);
  ImDrawList* hidden = reinterpret_cast<ImDrawList*>(0x30);
  // The mask leaves out layer 7, where the middle canvas lies.
  camera.cullingMask = ~Layers::Bit(7);
  int asked = 0;
  renderer.SetWorldCanvases([&](std::vector<WorldCanvasDraw>& out) {
    ++asked;
    // Handed over near to far, so the far one can come first only through the sort.
    out.push_back({near, Matrix4x4(1), {0, 0, 2}, 0});
    out.push_back({hidden, Matrix4x4(1), {0, 0, 4}, 7});
    out.push_back({far, Matrix4x4(1), {0, 0, 9}, 0});
  });
  world.Step(0.016f);
  EXPECT_EQ(asked, 1);
  const CameraView& view = Null().LastViews().at(0);
  ASSERT_EQ(view.canvases.size(), 2u);
  EXPECT_EQ(view.canvases[0].list, far);
  EXPECT_EQ(view.canvases[1].list, near);
  EXPECT_FLOAT_EQ(view.canvases[1].viewDepth, 2);
  EXPECT_NE(view.uiTextures, nullptr);
  // There are no meshes in this world: each of the two visible canvases counts as one draw.
  EXPECT_EQ(renderer.Stats().drawCalls, 2);
  // The source refers to local variables of this test, while the world lives on until the fixture
  // is destroyed.
  renderer.SetWorldCanvases(nullptr);
}

TEST_F(RendererTest, UiTexturesAreNamedByTheLibraryAndReportedWhenDrawn) {
  auto icon = std::make_shared<Texture>(4, 4);
  icon->name = "Heart";
  TextureLibrary::Register("Icons/Heart", icon);
  LogCapture log;
  void* id = renderer.UiTexture("Icons/Heart");
  EXPECT_EQ(id, icon.get());
  // Asked twice, because the log below must hold a single error for the name.
  EXPECT_EQ(renderer.UiTexture("Icons/Missing.png"), nullptr);
  EXPECT_EQ(renderer.UiTexture("Icons/Missing.png"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "Missing.png"), 1) << "a missing picture is reported once";

  // Needs no shared data, as the test fills in just the command buffer and adds no shapes.
  ImDrawList list(nullptr);
  list.CmdBuffer.push_back(ImDrawCmd());
  list.CmdBuffer.back().TextureId = id;
  // Six indices are two triangles, the size of one square picture.
  list.CmdBuffer.back().ElemCount = 6;
  ImDrawList* lists[] = {&list};
  ImDrawData data;
  data.CmdLists = lists;
  data.CmdListsCount = 1;
  renderer.SetOverlay([&] { return &data; }, nullptr);
  world.Step(0.016f);
  ASSERT_EQ(Null().LastOverlayTextures().size(), 1u);
  EXPECT_EQ(Null().LastOverlayTextures()[0]->name, "Heart");
  // The overlay source refers to local draw data, so it is taken away before that data goes out of
  // scope.
  renderer.SetOverlay(nullptr, nullptr);
  // The library is reached through static calls and is not part of the world, so the icon would
  // otherwise stay registered for later tests.
  TextureLibrary::Clear();
}

}  // namespace
}  // namespace platform
