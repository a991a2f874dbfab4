// A window with a lit red box on a grey plane under the sun, seen by one camera, for the tests
// that check the OpenGL picture; they skip themselves without a display.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/lod_group.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace platform {

// Channels from 0 to 255, held as int so that tests can double and add without wrapping.
struct Rgb {
  int r, g, b;
};

// Points outside are moved to the nearest edge pixel, so the picture must not be empty. With four
// bytes per pixel and a width of 320, (10, 2) starts at byte (640 + 10) * 4 = 2600.
inline Rgb PixelAt(const Picture& image, int x, int y) {
  x = std::clamp(x, 0, image.width - 1);
  y = std::clamp(y, 0, image.height - 1);
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// The picture pixel (rows from the top) where a world point appears.
inline Rgb Seen(const Picture& image, const Camera& camera, Vector3 world) {
  // Screen points count y from the bottom and rows count from the top: at height 240, y = 0 is row
  // 239.
  Vector3 s = camera.WorldToScreenPoint(world);
  return PixelAt(image, static_cast<int>(s.x), image.height - 1 - static_cast<int>(s.y));
}

// Each object gets a material of its own, so a test can change one without recolouring the other.
inline void Solid(World& world, const char* name, MeshPtr mesh, Vector3 at, Vector3 scale, Color color) {
  GameObject& o = world.CreateGameObject(name);
  o.transform().SetPosition(at);
  o.transform().SetLocalScale(scale);
  o.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
  auto material = std::make_shared<Material>(name);
  material->color = color;
  o.AddComponent<MeshRenderer>().SetSharedMaterial(material);
}

// The world owns the camera and the sun, so both pointers are dangling once it is reset.
struct GlScreenshot : ::testing::Test {
  std::unique_ptr<Window> window;
  std::unique_ptr<World> world;
  Camera* camera = nullptr;
  Light* sun = nullptr;

  void SetUp() override {
    // Skipping here leaves the members null; GoogleTest passes over the test's body but still runs
    // TearDown, where resetting null pointers does nothing.
    if (!Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
    window = Window::Open({"render test", 320, 240, false, false});
    if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
    world = std::make_unique<World>();
    ASSERT_TRUE(Renderer().UseWindow(*window));
    Solid(*world, "Ground", Primitives::Plane(), {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
    Solid(*world, "Box", Primitives::Cube(), {0, 0.5f, 0}, {1, 1, 1}, {0.9f, 0.1f, 0.1f, 1});
    GameObject* box = world->Find("Box");
    auto& lod = box->AddComponent<LODGroup>();
    lod.SetLODs({{0.1f, {box->GetComponent<MeshRenderer>()}}});
    lod.RecalculateBounds();
    sun = &world->CreateGameObject("Sun").AddComponent<Light>();
    sun->transform().SetEulerAngles({50, -30, 0});
    camera = &world->CreateGameObject("Camera").AddComponent<Camera>();
    camera->transform().SetPosition({0, 2.5f, -5});
    camera->transform().LookAt({0, 0.5f, 0});
  }
  void TearDown() override {
    // The renderer lives in the world and draws to the window, so the world is destroyed first.
    world.reset();
    window.reset();
  }
  // The type needs its namespace here, because inside the fixture this method hides the name.
  platform::Renderer& Renderer() { return world->GetSystem<platform::Renderer>(); }
  // Steps before reading, so changes made just before the call are in the picture.
  Picture Draw() {
    world->StepFrames(2);
    return Renderer().ReadScreen();
  }
};

}  // namespace platform
