// The UI test scene driven through the input path a real mouse and touch screen take.
#include "platform/input/ui_input_bridge.h"

#include <gtest/gtest.h>

#include "platform/input/scripted_input.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace platform {
namespace {

// The scope is declared after the world, so it ends before the world is destroyed.
struct UiInputBridgeTest : ::testing::Test {
  World world{"bridge"};
  World::Scope scope{world};
  ScriptedInput script{world.GetSystem<InputSystem>()};

  void SetUp() override {
    // The types are registered before the scene that uses them is loaded.
    RegisterUiTypes(TypeRegistry::Instance());
    ASSERT_TRUE(Content::LoadScene(world, {-1, "UiTest"}));
    world.GetSystem<UiSystem>().SetScreenSize({1280, 720});
    // Asking for the bridge creates it, and its constructor sets the UI's pointer source. Without
    // this line neither the mouse nor typed text would reach the widgets.
    world.GetSystem<UiInputBridge>();
  }
  template <class T>
  T& Get(const char* path) {
    // The path is relative to the Canvas. The results are dereferenced directly, so it must name
    // an object of the scene that has a T.
    return *world.Find("Canvas")->transform().Find(path)->gameObject().GetComponent<T>();
  }
  void Frames(int n) { world.StepFrames(n); }
};

TEST_F(UiInputBridgeTest, MouseClicksAndTypingReachTheWidgets) {
  int plays = 0;
  Get<Button>("Play").onClick.Subscribe([&] { ++plays; });
  // Move, press and release take one frame each, so the pointer is already over the button when
  // the press comes.
  script.MoveMouse({640, 500});
  script.PressMouse(0, 1);
  script.ReleaseMouse(0, 2);
  Frames(3);
  EXPECT_EQ(plays, 1) << "one press reaches the UI once, although the mouse also emulates a finger";

  script.MoveMouse({640, 150});
  script.PressMouse(0);
  script.ReleaseMouse(0, 1);
  Frames(2);
  ASSERT_TRUE(Get<InputField>("Name").IsFocused());
  script.Type("Олег");
  // One backspace removes the whole last letter, although it is two bytes in UTF-8: "Олег" becomes
  // "Оле", and the next frame adds "я".
  script.PressKey(KeyCode::Backspace, 1);
  script.Type("я", 2);
  Frames(3);
  EXPECT_EQ(Get<InputField>("Name").GetText(), "Олея");
}

TEST_F(UiInputBridgeTest, KeysReadNothingWhileATextFieldHasTheFocus) {
  InputField& field = Get<InputField>("Name");
  InputSystem& input = world.GetSystem<InputSystem>();
  script.MoveMouse({640, 150});
  script.PressMouse(0);
  script.ReleaseMouse(0, 1);
  Frames(2);
  ASSERT_TRUE(field.IsFocused());
  // A window sends a key press and the character it types.
  script.PressKey(KeyCode::D);
  script.PressKey(KeyCode::R);
  script.Type("r");
  script.PressKey(KeyCode::Space);
  script.Type(" ");
  Frames(1);
  EXPECT_EQ(field.GetText(), "r ");
  EXPECT_FALSE(input.GetKeyDown(KeyCode::R));
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
  // D is down at this point; the axis reads 0 only because the field has the focus.
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);
  EXPECT_FALSE(input.AnyKeyDown());
  script.ReleaseKey(KeyCode::R);
  script.PressMouse(1);
  Frames(1);
  EXPECT_FALSE(input.GetKeyUp(KeyCode::R));
  EXPECT_TRUE(input.GetMouseButtonDown(1)) << "the mouse is not muted";
  // This comes from the mouse button alone, since key presses are still muted.
  EXPECT_TRUE(input.AnyKeyDown());

  // Return ends the edit before any Update runs, so the game reads the Return that sent the text.
  script.PressKey(KeyCode::Return);
  Frames(1);
  EXPECT_FALSE(field.IsFocused());
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Return));
  // Space and D were pressed while muted and never released. The system kept tracking them, so
  // they read as held as soon as the focus is gone, and D gives the axis its 1.
  EXPECT_TRUE(input.GetKey(KeyCode::Space));
  EXPECT_EQ(input.GetAxis("Horizontal"), 1);
}

TEST_F(UiInputBridgeTest, AFingerTapsAButton) {
  int plays = 0;
  Get<Button>("Play").onClick.Subscribe([&] { ++plays; });
  // A touch carries its own position, so no move has to come first.
  script.TouchDown(0, {640, 500});
  script.TouchUp(0, 1);
  Frames(3);
  EXPECT_EQ(plays, 1);
}

}  // namespace
}  // namespace platform
