// The window's translation of platform events into input, with events pushed into SDL's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/input_system.h"
#include "platform/object/world.h"
#include "platform/render/window.h"

namespace platform {
namespace {

// Feeds made-up SDL events to a real window and reads what the world's input made of them. A test
// calls Push for its events, then Frame, and only then looks at the input. The world is declared
// before the input because the reference is taken from it.
struct WindowEvents : ::testing::Test {
  std::unique_ptr<Window> window;
  World world;
  InputSystem& input = world.GetSystem<InputSystem>();

  void SetUp() override {
    if (!Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): window events cannot be checked";
    window = Window::Open({"events test", 200, 100, false, false});
    if (!window) GTEST_SKIP() << "No window could be opened on the display: window events cannot be checked";
    // Opening a window can queue events of its own; they are collected and thrown away so that a
    // test sees what it pushed.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
  bool Frame() {
    const bool open = window->PollEvents(input);
    // The step follows the poll because polled events wait for the input's next frame.
    world.Step(1.0f / 60.0f);
    return open;
  }
};

TEST_F(WindowEvents, KeysMouseAndFingersArriveInGameCoordinates) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_LSHIFT;
  Push(key);
  // SDL copies a pushed event into its queue, so the struct can be changed and pushed again.
  key.key.keysym.sym = SDLK_w;
  Push(key);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 50;
  motion.motion.y = 10;  // near the top
  motion.motion.xrel = 5;
  motion.motion.yrel = -3;  // upwards on screen
  Push(motion);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 1;
  // The platform's ids can be any numbers; 9001 and 42 should arrive as 0 and 1, in order of
  // contact.
  finger.tfinger.fingerId = 9001;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.75f;
  Push(finger);
  finger.tfinger.fingerId = 42;
  Push(finger);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(input.GetKeyDown(KeyCode::LeftShift));
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  int w = 0, h = 0;
  window->DrawableSize(w, h);
  // The window is 100 units high, so 10 units from the top are 10 * h / 100 pixels: with h = 100
  // the expected y is 90.
  EXPECT_FLOAT_EQ(input.MousePosition().y, static_cast<float>(h) - 10.0f * static_cast<float>(h) / 100.0f);
  EXPECT_GT(input.GetAxis("Mouse Y"), 0) << "moving up reads positive";
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(1).fingerId, 1);
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 0.25f * static_cast<float>(h));

  // The first finger lifts; a new finger takes the freed id.
  finger.type = SDL_FINGERUP;
  finger.tfinger.fingerId = 9001;
  Push(finger);
  // The lift gets a frame of its own, so that touch is over before the next finger lands and two
  // are counted below.
  ASSERT_TRUE(Frame());
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  Push(finger);
  ASSERT_TRUE(Frame());
  ASSERT_EQ(input.TouchCount(), 2);
  // Finger 42 keeps id 1; the new finger comes after it in the list but holds the freed 0.
  EXPECT_EQ(input.GetTouch(1).fingerId, 0);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(Frame());
}

}  // namespace
}  // namespace platform
