/*
 * Checks when coroutines started on a Behaviour resume as a World is stepped by hand: after timed
 * and frame waits, after an awaited routine or background work ends, and no longer after a stop,
 * deactivation or destruction. StartCoroutine runs the body at once up to its first suspension, so
 * the expected tick counts include one run before any frame.
 */
#include <gtest/gtest.h>

#include "platform/object/world.h"
#include <thread>

#include "platform/time/async_op.h"

namespace platform {
namespace {

struct Runner : Behaviour {
  std::vector<std::string> log;

  Routine Seconds() {
    log.push_back("begin");
    co_await WaitSeconds(0.5);
    log.push_back("half second");
    co_await NextPhysicsStep();
    log.push_back("physics step");
    co_await NextFrame();
    log.push_back("next frame");
  }

  Routine Inner() {
    co_await WaitSeconds(0.1);
    log.push_back("inner done");
  }
  Routine Outer() {
    co_await Inner();
    log.push_back("outer done");
  }

  // The suspended coroutine keeps this reference, so the counter must outlive its last resume.
  Routine Forever(int& ticks) {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
};

TEST(Routine, WaitsForSecondsPhysicsStepsAndFrames) {
  World world;
  Runner& r = world.CreateGameObject("r").AddComponent<Runner>();
  r.StartCoroutine(r.Seconds());
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin"}));
  world.StepSeconds(0.45f);
  EXPECT_EQ(r.log.size(), 1u);
  // The cap of 10 frames makes a routine that never wakes fail the size check below instead of
  // hanging the test.
  for (int i = 0; i < 10 && r.log.size() < 2; ++i) world.Step(1.0f / 60);
  EXPECT_NEAR(world.GetClock().time, 0.5, 1.0 / 60);
  // The physics step it waits for comes in a later frame; the frame after it, in the same one.
  ASSERT_EQ(r.log.size(), 2u);
  world.Step(0.02f);
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "half second", "physics step", "next frame"}));
}

TEST(Routine, AwaitingAnotherRoutineResumesWhenItEnds) {
  World world;
  Runner& r = world.CreateGameObject("r").AddComponent<Runner>();
  r.StartCoroutine(r.Outer());
  world.StepSeconds(0.2f);
  EXPECT_EQ(r.log, (std::vector<std::string>{"inner done", "outer done"}));
}

TEST(Routine, StopsWithItsOwnerAndOnDeactivation) {
  World world;
  GameObject& o = world.CreateGameObject("r");
  Runner& r = o.AddComponent<Runner>();
  int ticks = 0;
  r.StartCoroutine(r.Forever(ticks));
  world.StepFrames(3);
  // One tick from the start itself plus one for each of the three frames.
  EXPECT_EQ(ticks, 4);
  o.SetActive(false);
  world.StepFrames(3);
  EXPECT_EQ(ticks, 4);
  o.SetActive(true);
  r.StartCoroutine(r.Forever(ticks));
  world.Destroy(o);
  world.StepFrames(3);
  // Deactivation ended the first routine for good at 4; the restart adds the fifth tick and the
  // Destroy frame the sixth.
  EXPECT_EQ(ticks, 6);  // the frame of the Destroy call still runs it
  EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST(Routine, StopCoroutineEndsJustThatOne) {
  World world;
  Runner& r = world.CreateGameObject("r").AddComponent<Runner>();
  int a = 0, b = 0;
  RoutineId first = r.StartCoroutine(r.Forever(a));
  r.StartCoroutine(r.Forever(b));
  r.StopCoroutine(first);
  world.StepFrames(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
}

struct Awaiter : Behaviour {
  std::optional<int> result;
  Routine Wait(AsyncOp<int> op) { result = co_await op; }
};

TEST(Routine, AsyncWorkResumesOnTheMainThread) {
  World world;
  Awaiter& a = world.CreateGameObject("a").AddComponent<Awaiter>();
  const auto mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  a.StartCoroutine(a.Wait(RunAsync([&] {
    ranOn = std::this_thread::get_id();
    return 42;
  })));
  // Each pass also sleeps in real time so the worker can finish; 500 passes bound the wait.
  for (int i = 0; i < 500 && !a.result; ++i) {
    world.Step(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(a.result, 42);
  EXPECT_TRUE(ranOn != mainThread);
}

}  // namespace
}  // namespace platform
