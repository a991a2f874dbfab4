// The touch test scene of content/scenes, loaded headless and played with the mouse, which
// emulates one finger as on a desktop without a touch screen.
#include <gtest/gtest.h>

#include "core/core_types.h"
#include "core/fixed_joystick.h"
#include "core/fixed_touch_field.h"
#include "core/touch_field_passtrough.h"
#include "platform/base/log.h"
#include "platform/input/scripted_input.h"
#include "platform/input/ui_input_bridge.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace {

using platform::Vector2;

// Looks the path up below the object named Canvas, which the scene must hold. A path with no
// object, or an object without a T, gives null for the caller to assert on.
template <class T>
T* Find(platform::World& world, const char* path) {
  platform::Transform* t = world.Find("Canvas")->transform().Find(path);
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

TEST(TouchTestScene, LoadsItsControlsAndPlaysWithTheMouse) {
  platform::RegisterUiTypes(platform::TypeRegistry::Instance());
  RegisterCoreTypes(platform::TypeRegistry::Instance());
  platform::World world("touch-scene");
  platform::World::Scope scope(world);
  platform::LogCapture log;
  ASSERT_TRUE(platform::Content::LoadScene(world, {-1, "TouchTest"}));
  EXPECT_EQ(log.Count(platform::LogLevel::Error, ""), 0);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, ""), 0);
  world.GetSystem<platform::UiSystem>().SetScreenSize({1280, 720});
  world.GetSystem<platform::UiInputBridge>();
  platform::ScriptedInput script(world.GetSystem<platform::InputSystem>());

  FixedJoystick* stick = Find<FixedJoystick>(world, "Joystick");
  FixedTouchField* pad = Find<FixedTouchField>(world, "LookPad");
  TouchFieldPasstrough* relay = Find<TouchFieldPasstrough>(world, "Fire");
  ASSERT_TRUE(stick && pad && relay);
  ASSERT_TRUE(Find<platform::Button>(world, "Fire"));
  EXPECT_EQ(relay->touchfield.Get(), pad);
  EXPECT_EQ(pad->DebugText.Get(), Find<platform::Text>(world, "LookPad/Readout"));
  world.StepFrames(1);
  EXPECT_EQ(Joystick::instance.Get(), stick);

  // The base is 260 units wide with its centre 210 units from the lower-left corner, at one pixel a unit.
  const Vector2 centre{210, 210};
  script.MoveMouse(centre);
  script.PressMouse(0, 1);
  // The stick's value is the drag over half the base's width: 65 pixels of 130 give 0.5 across,
  // and exactly 0 up because the drag has no vertical part.
  script.MoveMouse(centre + Vector2(65, 0), 2);
  world.StepFrames(3);
  EXPECT_EQ(Joystick::JoystickPointerId.Get(), 0);
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
  EXPECT_EQ(stick->Vertical(), 0);
  script.ReleaseMouse(0);
  world.StepFrames(1);
  EXPECT_EQ(stick->Direction(), Vector2(0, 0));

  // Both presses must leave the pad in the same state. The second lands on Fire, whose relay hands
  // the pad the press and later the release, so a broken relay fails at the press at 1095 while
  // the one at 800 still passes.
  for (const Vector2 press : {Vector2(800, 300), Vector2(1095, 185)}) {  // the pad, then Fire over it
    script.MoveMouse(press);
    script.PressMouse(0, 1);
    script.MoveMouse(press + Vector2(-14, 9), 2);
    world.StepFrames(3);
    EXPECT_EQ(FixedTouchField::PointerId.Get(), 0) << press.x;
    // The move is the last input before this check, so the pad still reports it whole as the
    // latest frame's drag.
    EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(-14, 9)) << press.x;
    script.ReleaseMouse(0);
    world.StepFrames(1);
    // The release has to clear both the held flag and the last drag, or the camera would go on
    // turning with no finger down.
    EXPECT_FALSE(pad->Pressed);
    EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(0, 0));
  }
}

}  // namespace
