// Pointers reaching world canvases along the UI system's pointer rays: the screen's canvases come
// first, then the nearest world canvas in front of the viewer, read the way its viewer reads it.
#include "platform/ui/world_canvas_hits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/ui_test_scene.h"

namespace platform {
namespace {

class WorldCanvasHitsTest : public ::testing::Test {
 protected:
  WorldCanvasHitsTest() {
    // An orthographic viewer at z = -10 looking along +z: 100 screen pixels to the metre, the
    // screen's middle on the z axis.
    scene.ui().SetPointerRays([](Vector2 screen) -> std::optional<PointerRay> {
      return PointerRay{{(screen.x - 400) / 100, (screen.y - 300) / 100, -10}, {0, 0, 1}};
    });
  }

  // A world canvas of `metres` at `z`, 100 units to the metre, centred on the z axis.
  GameObject& WorldCanvas(const std::string& name, Vector2 metres, float z) {
    GameObject& o = scene.world.CreateGameObject(name);
    o.transform().SetPosition({0, 0, z});
    o.transform().SetLocalScale(Vector3(0.01f));
    o.AddComponent<RectTransform>().sizeDelta = metres * 100.0f;
    o.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
    return o;
  }
  // A button filling the part of `canvas` between the fractions `min` and `max` of its rectangle.
  int& ButtonOn(GameObject& canvas, const std::string& name, Vector2 min, Vector2 max) {
    GameObject& o = scene.world.CreateGameObject(name, &canvas.transform());
    RectTransform& r = o.AddComponent<RectTransform>();
    r.anchorMin = min;
    r.anchorMax = max;
    r.sizeDelta = {0, 0};
    o.AddComponent<Image>();
    int& clicks = clicks_[name];
    o.AddComponent<Button>().onClick.Subscribe([&clicks] { ++clicks; });
    return clicks;
  }
  void Tap(Vector2 at) {
    scene.pointers.Press(0, at);
    scene.Frame();
    scene.pointers.Release(0);
    scene.Frame();
  }

  UiTestScene scene;
  std::map<std::string, int> clicks_;
};

TEST_F(WorldCanvasHitsTest, TheNearestCanvasInFrontTakesThePointerReadAsItsViewerSeesIt) {
  GameObject& near = WorldCanvas("Near", {2, 1}, 2);
  int& left = ButtonOn(near, "Left", {0, 0}, {0.5f, 1});
  int& upperRight = ButtonOn(near, "UpperRight", {0.5f, 0.5f}, {1, 1});
  int& far = ButtonOn(WorldCanvas("Far", {6, 4}, 5), "FarFill", {0, 0}, {1, 1});
  int& behind = ButtonOn(WorldCanvas("Behind", {8, 6}, -20), "BehindFill", {0, 0}, {1, 1});
  Tap({400 - 50, 300});        // 0.5 m left of the middle
  Tap({400 + 50, 300 + 25});   // upper right
  Tap({400 + 50, 300 - 25});   // lower right: no button on the near canvas there
  Tap({400 + 250, 300});       // past the near canvas
  EXPECT_EQ(left, 1);
  EXPECT_EQ(upperRight, 1);
  EXPECT_EQ(far, 2);
  EXPECT_EQ(behind, 0);
}

TEST_F(WorldCanvasHitsTest, ScreenCanvasesComeFirstAndWithoutRaysWorldCanvasesTakeNothing) {
  int& world = ButtonOn(WorldCanvas("Hud", {8, 6}, 1.5f), "Fill", {0, 0}, {1, 1});
  int screen = 0;
  scene.WidgetWith<Button>("OnScreen", {300, 250, 200, 100}).onClick.Subscribe([&] { ++screen; });
  Tap({400, 300});
  Tap({100, 100});
  EXPECT_EQ(screen, 1);
  EXPECT_EQ(world, 1);
  EXPECT_EQ(scene.ui().Raycast({100, 100})->Name(), "Fill");
  scene.ui().SetPointerRays(nullptr);
  Tap({100, 100});
  EXPECT_EQ(world, 1);
  EXPECT_EQ(scene.ui().Raycast({100, 100}), nullptr);
}

}  // namespace
}  // namespace platform
