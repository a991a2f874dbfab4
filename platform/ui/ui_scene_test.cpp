// The UI test scene of content/scenes, driven headless through the pointer path.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/object/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/scripted_pointers.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace platform {
namespace {

// Finds a component by its path below the object named Canvas, with a slash between levels as in
// Name/Text. Both the object and the component must exist, since the result is a reference.
template <class T>
T& Get(World& world, const char* path) {
  Transform* t = world.Find("Canvas")->transform().Find(path);
  EXPECT_NE(t, nullptr) << path;
  return *t->gameObject().GetComponent<T>();
}

TEST(UiSceneTest, TestSceneReactsToThePointer) {
  // The types must be registered before loading, because the scene's components are created from
  // them.
  RegisterUiTypes(TypeRegistry::Instance());
  World world("ui-scene");
  World::Scope scope(world);
  LogCapture log;
  ASSERT_TRUE(Content::LoadScene(world, {-1, "UiTest"}));
  EXPECT_EQ(log.Count(LogLevel::Error, "UiTest"), 0);
  ScriptedPointers pointers;
  UiSystem& ui = world.GetSystem<UiSystem>();
  // The middle of this screen is (640, 360), and the taps below are written as offsets from it, y
  // going up.
  ui.SetScreenSize({1280, 720});
  ui.SetPointerSource(&pointers);

  int plays = 0;
  Get<Button>(world, "Play").onClick.Subscribe([&] { ++plays; });
  int settings = 0;
  Get<Button>(world, "Settings").onClick.Subscribe([&] { ++settings; });
  // The press and the release need a step each, because pointers are read once at the start of a
  // frame.
  auto tap = [&](Vector2 at) {
    pointers.Press(0, at);
    world.Step(1.0f / 60);
    pointers.Release(0);
    world.Step(1.0f / 60);
  };
  tap({640, 360 + 140});
  tap({640, 360 + 50});
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(settings, 0);  // not interactable

  Slider& volume = Get<Slider>(world, "Volume");
  EXPECT_FLOAT_EQ(volume.Value(), 0.5f);
  // Going 105 pixels right of the middle raises the value by a quarter.
  tap({640 + 105, 360 - 50});
  EXPECT_NEAR(volume.Value(), 0.75f, 1e-4f);

  Toggle& subtitles = Get<Toggle>(world, "Subtitles");
  tap({640 - 120, 360 - 130});
  EXPECT_TRUE(subtitles.IsOn());

  InputField& name = Get<InputField>(world, "Name");
  // The tap gives the field focus. Without it TypeText would have no field to write to and would
  // drop the text.
  tap({640, 360 - 210});
  ui.TypeText("Сергей");
  EXPECT_EQ(Get<Text>(world, "Name/Text").text, "Сергей");
  EXPECT_FALSE(Get<Text>(world, "Name/Hint").Enabled());
  EXPECT_TRUE(name.IsFocused());

  EXPECT_GT(ui.BuildDrawData().TotalVtxCount, 0);
  // The pointers were declared after the world and are destroyed before it, so the system must let
  // go of them here.
  ui.SetPointerSource(nullptr);
}

}  // namespace
}  // namespace platform
