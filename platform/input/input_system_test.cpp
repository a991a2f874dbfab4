/*
 * Queues scripted events on a world, steps it, and checks what the input system reports in that
 * frame. Nothing queued is visible until Frame() steps the world, so the tests alternate queueing
 * and stepping. Frame offsets count from the next frame to begin: events queued together with
 * offsets 0 and 1 show up in the first and second Frame() that follow.
 */
#include "platform/input/input_system.h"

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/object/world.h"

namespace platform {
namespace {

// Members are built in declaration order: the world first, then the system it owns, then the
// script that keeps a reference to that system.
struct InputFixture : ::testing::Test {
  World world;
  InputSystem& input = world.GetSystem<InputSystem>();
  ScriptedInput script{input};
  void Frame() { world.Step(1.0f / 60.0f); }
};

using InputTest = InputFixture;

TEST_F(InputTest, KeyIsDownHeldAndUpOnTheRightFrames) {
  script.TapKey(KeyCode::W, 2);
  struct Expected {
    bool down, held, up;
  };
  // The press lands at offset 0 and the release at offset 2, so the key is held for two frames and
  // reads as up for just the third.
  const Expected frames[] = {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
  for (const auto& e : frames) {
    Frame();
    EXPECT_EQ(input.GetKeyDown(KeyCode::W), e.down);
    EXPECT_EQ(input.GetKey(KeyCode::W), e.held);
    EXPECT_EQ(input.GetKeyUp(KeyCode::W), e.up);
  }
  EXPECT_EQ(input.GetAxis("Vertical"), 0);
}

TEST_F(InputTest, PressAndReleaseInOneFrameIsStillSeenHeld) {
  script.PressKey(KeyCode::Space);
  // Both events are due in the same frame. The release waits one frame, or the held state would
  // never be seen.
  script.ReleaseKey(KeyCode::Space);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input.GetKey(KeyCode::Space));
  Frame();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
}

TEST_F(InputTest, AxesFromKeysAndMouse) {
  script.PressKey(KeyCode::D);
  script.PressKey(KeyCode::S);
  script.MoveMouse({100, 50});
  Frame();
  script.MoveMouse({130, 40});
  script.MoveMouse({140, 40});
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 1);
  EXPECT_EQ(input.GetAxis("Vertical"), -1);
  // Motion adds up over a frame: 30 + 10 = 40 pixels at 0.1 each give 4. Vertically 40 - 50 = -10
  // pixels give -1.
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 4.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -1.0f);
  EXPECT_EQ(input.MousePosition(), Vector2(140, 40));
  Frame();
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  LogCapture log;
  EXPECT_EQ(input.GetAxis("Fire9"), 0);
  EXPECT_TRUE(log.Has("Fire9"));
}

TEST_F(InputTest, MouseActsAsOneFingerWithoutATouchScreen) {
  script.MoveMouse({10, 10});
  script.PressMouse(0);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  script.MoveMouse({25, 10}, 0);
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(15, 0));
  script.ReleaseMouse(0);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  // An ended finger stays in the list for one frame so that its end can be read, then it is gone.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_EQ(input.GetTouch(0).fingerId, -1);
}

TEST_F(InputTest, TwoFingersDownAndDraggedTogether) {
  script.TouchDown(3, {100, 100});
  script.TouchDown(7, {600, 300});
  // The fingers land at offset 0, so the drags start at 1 and fill offsets 1 to 3, a third of the
  // way each: 30 / 3 = 10 pixels and -60 / 3 = -20. The lift follows at 4.
  script.Drag(3, {130, 100}, 3, 1);
  script.Drag(7, {600, 240}, 3, 1);
  script.TouchUp(3, 4);
  Frame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 3);
  EXPECT_EQ(input.GetTouch(1).fingerId, 7);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
  for (int i = 1; i <= 3; ++i) {
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(10, 0));
    EXPECT_EQ(input.GetTouch(1).deltaPosition, Vector2(0, -20));
  }
  EXPECT_EQ(input.GetTouch(0).position, Vector2(130, 100));
  EXPECT_EQ(input.GetTouch(1).position, Vector2(600, 240));
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Stationary);
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 7);
  // A touch screen is known now: the mouse no longer makes a finger.
  EXPECT_TRUE(input.TouchSupported());
  // Finger 7 is still down, so a count of 1 means the press added nothing.
  script.PressMouse(0);
  Frame();
  EXPECT_EQ(input.TouchCount(), 1);
}

TEST_F(InputTest, TapEndingInItsFirstFrameStillBegins) {
  script.TouchDown(1, {5, 5});
  script.TouchUp(1);
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, TextOfTheFrameWithBackspaceAndReturn) {
  script.Type("héllo");
  script.PressKey(KeyCode::Backspace);
  script.PressKey(KeyCode::Return);
  // The two keys add their characters behind the typed text, in the order they were queued.
  Frame();
  EXPECT_EQ(input.InputString(), "héllo\b\n");
  Frame();
  EXPECT_EQ(input.InputString(), "");
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
  script.PressKey(KeyCode::LeftShift);
  script.PressMouse(1);
  Frame();
  InputEvent lost;
  // No release events are queued; the loss of focus alone has to produce them, including the key's
  // up frame.
  lost.kind = InputEvent::Kind::FocusLost;
  input.Push(lost);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::LeftShift));
  EXPECT_FALSE(input.GetKey(KeyCode::LeftShift));
  EXPECT_FALSE(input.GetMouseButton(1));
  EXPECT_FALSE(input.AnyKey());
}

TEST_F(InputTest, FacadeReadsTheCurrentWorld) {
  World other("other");
  ScriptedInput(other.GetSystem<InputSystem>()).PressKey(KeyCode::E);
  other.Step(0.016f);
  Frame();
  // Scopes nest: the later one decides which world the static calls read, and they unwind in
  // reverse order.
  World::Scope scope(other);
  EXPECT_TRUE(Input::GetKey(KeyCode::E));
  World::Scope back(world);
  EXPECT_FALSE(Input::GetKey(KeyCode::E));
}

}  // namespace
}  // namespace platform
