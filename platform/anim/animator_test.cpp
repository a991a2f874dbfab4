/*
 * Drives an Animator through a small weapon state machine and checks the states it reaches, the
 * events it fires and the mistakes it logs. The fixture parses kRig and gives it to an Animator
 * that shares its object with a WeaponRig; events reach the rig's methods by the names put in the
 * MethodRegistry, and the rig records each call for the tests to count. Tests set parameters, let
 * time pass with Step or Advance, and then compare. The controller tests at the end work without
 * the fixture: one feeds malformed JSON to Parse, the other loads a controller from a temporary
 * content folder.
 */
#include "platform/anim/animator.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/method_registry.h"
#include "platform/object/world.h"

namespace platform {
namespace {

// Ammo starts at 3 so that the Equals 0 transition to Empty stays shut until a test empties it.
// The way back from Empty gives no threshold and so compares with 0. Nothing leads to Flash, which
// has to be played directly.
constexpr const char* kRig = R"({
  "parameters": [{"name": "Reload", "type": "Trigger"}, {"name": "Speed", "type": "Float"},
                 {"name": "Aiming", "type": "Bool", "default": false}, {"name": "Ammo", "type": "Int", "default": 3}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1, "loop": true, "tag": "Ready", "events": [{"time": 0.25, "function": "OnSway"}]},
    {"name": "Walk", "length": 0.5, "loop": true, "tag": "Ready"},
    {"name": "Reload", "length": 2, "tag": "Busy",
     "events": [{"time": 0, "function": "OnReloadStart"}, {"time": 0.5, "function": "OnMagazineIn"}]},
    {"name": "Empty", "length": 0.1, "tag": "Busy"},
    {"name": "Flash", "length": 0}
  ],
  "transitions": [
    {"from": "Any", "to": "Reload", "conditions": [{"parameter": "Reload", "mode": "If"}]},
    {"from": "Reload", "to": "Idle", "exitTime": 1},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1},
                                                   {"parameter": "Aiming", "mode": "IfNot"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.1}]},
    {"from": "Idle", "to": "Empty", "conditions": [{"parameter": "Ammo", "mode": "Equals", "threshold": 0}]},
    {"from": "Empty", "to": "Idle", "exitTime": 1, "conditions": [{"parameter": "Ammo", "mode": "NotEqual"}]},
    {"from": "Flash", "to": "Idle", "exitTime": 1}
  ]})";

struct WeaponRig : Behaviour {
  std::vector<std::string> calls;
  void OnReloadStart() { calls.push_back("start"); }
  void OnMagazineIn() { calls.push_back("magazine"); }
  void OnSway() { calls.push_back("sway"); }
};

class AnimatorTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The names must equal the "function" texts in kRig, as
  // that is all that ties an event to its method.
  static void SetUpTestSuite() {
    MethodRegistry::Instance().Add("OnReloadStart", &WeaponRig::OnReloadStart);
    MethodRegistry::Instance().Add("OnMagazineIn", &WeaponRig::OnMagazineIn);
    MethodRegistry::Instance().Add("OnSway", &WeaponRig::OnSway);
  }
  // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without its
  // controller.
  void SetUp() override {
    std::string error;
    auto parsed = AnimatorController::Parse(nlohmann::json::parse(kRig), error);
    ASSERT_TRUE(parsed) << error;
    animator.SetController(std::make_shared<const AnimatorController>(*parsed));
  }
  std::string State() const { return animator.GetCurrentAnimatorStateInfo().name; }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(rig.calls.begin(), rig.calls.end(), call));
  }

  // The order of these members matters: the scope needs the world, the object comes from the
  // world, and the rig and animator come from the object. They are destroyed in reverse, so the
  // scope ends before its world.
  World world{"anim"};
  World::Scope scope{world};
  GameObject& object = world.CreateGameObject("Hands");
  WeaponRig& rig = object.AddComponent<WeaponRig>();
  Animator& animator = object.AddComponent<Animator>();
};

// Reload lasts 2 seconds, and its events sit at 0 and at 0.5, which is one second in.
TEST_F(AnimatorTest, TriggerPlaysAStateWhoseEventsFireOnceAndWhichEndsOnTime) {
  std::vector<std::string> entered;
  animator.onStateEnter.Subscribe([&](const std::string& s) { entered.push_back(s); });
  animator.SetTrigger("Reload");
  world.Step(0.02f);
  AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo();
  EXPECT_TRUE(info.IsName("Reload"));
  EXPECT_TRUE(info.IsTag("Busy"));
  EXPECT_EQ(Count("start"), 1);
  world.StepSeconds(0.96f, 0.02f);  // one second into the state
  // The tolerance is just over one step: 0.02 of 2 seconds is 0.01 in normalised time.
  EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 0.011f);
  // Brings the total to 0.02 + 0.96 + 0.96 = 1.94 seconds, still short of the end; the next 0.1
  // passes it at 2.04.
  world.StepSeconds(0.96f, 0.02f);
  EXPECT_EQ(State(), "Reload");
  world.StepSeconds(0.1f, 0.02f);  // just past two seconds
  EXPECT_EQ(State(), "Idle");
  EXPECT_EQ(Count("start"), 1);
  EXPECT_EQ(Count("magazine"), 1);
  // Exactly two entries show that Reload was entered once and did not restart before it ended.
  EXPECT_EQ(entered, (std::vector<std::string>{"Reload", "Idle"}));
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionUsesIt) {
  animator.SetBool("Aiming", true);
  animator.SetFloat("Speed", 1);
  // Speed is above 0.1, but a transition needs all of its conditions, and IfNot Aiming fails.
  animator.Advance(0.1f);
  EXPECT_EQ(State(), "Idle");  // aiming blocks walking
  animator.SetTrigger("Reload");
  // Withdrawn before an Advance could see it, so the trigger has no effect.
  animator.ResetTrigger("Reload");
  animator.Advance(0.1f);
  EXPECT_EQ(State(), "Idle");
  animator.SetTrigger("Reload");
  animator.Advance(0.1f);
  EXPECT_EQ(State(), "Reload");
  animator.Advance(0.1f);
  EXPECT_EQ(Count("start"), 1);  // the trigger was used up
}

// The rows build on each other, as parameters and state carry over. Aiming in the third row leaves
// Walk running because it guards only the way into Walk, not the way out.
TEST_F(AnimatorTest, ConditionsOnNumbersAndBools) {
  struct Step {
    const char* parameter;
    float value;
    const char* state;
  };
  const Step steps[] = {{"Speed", 0.05f, "Idle"}, {"Speed", 0.5f, "Walk"}, {"Aiming", 1, "Walk"},
                        {"Speed", 0, "Idle"},      {"Ammo", 0, "Empty"}};
  for (const Step& s : steps) {
    std::string name = s.parameter;
    if (name == "Speed") animator.SetFloat(name, s.value);
    if (name == "Aiming") animator.SetBool(name, s.value != 0);
    if (name == "Ammo") animator.SetInteger(name, static_cast<int>(s.value));
    animator.Advance(0.01f);
    EXPECT_EQ(State(), s.state) << name << " " << s.value;
  }
  // Empty lasts 0.1 seconds, so its exit time has passed, but Ammo is still 0 and NotEqual fails.
  animator.Advance(0.2f);
  EXPECT_EQ(State(), "Empty");  // its exit waits for the condition too
  animator.SetInteger("Ammo", 1);
  animator.Advance(0.01f);
  EXPECT_EQ(State(), "Idle");
  // A state without length ends at once.
  animator.Play("Flash");
  // No time passes, yet the exit time of 1 counts as reached because Flash has a length of 0.
  animator.Advance(0);
  EXPECT_EQ(State(), "Idle");
}

// The start is given in normalised time: 0.6 is 1.2 seconds into Reload, past both events. Half a
// second more adds 0.25 and gives 0.85. Playing an unknown state logs an error and leaves the
// current one running.
TEST_F(AnimatorTest, PlayJumpsAndSkipsEarlierEvents) {
  animator.Play("Reload", 0.6f);
  animator.Advance(0.5f);
  EXPECT_EQ(Count("start"), 0);
  EXPECT_EQ(Count("magazine"), 0);
  EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo().normalizedTime, 0.85f, 1e-5f);
  LogCapture log;
  animator.Play("Sprint");
  EXPECT_EQ(State(), "Reload");
  EXPECT_TRUE(log.Has("no state named Sprint"));
}

TEST_F(AnimatorTest, LoopingStatesFireTheirEventsEveryLoop) {
  animator.speed = 2;
  for (int i = 0; i < 10; ++i) animator.Advance(0.1f);  // two loops at double speed
  EXPECT_EQ(Count("sway"), 2);
  EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo().normalizedTime, 2, 1e-4f);
}

TEST_F(AnimatorTest, MistakesAreLoggedNotFatal) {
  LogCapture log;
  animator.SetBool("Speed", true);  // Speed is a float
  animator.SetTrigger("Jump");
  // The call with the wrong type left the value as it was.
  EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0);
  EXPECT_TRUE(log.Has("no bool parameter named Speed"));
  EXPECT_TRUE(log.Has("no trigger parameter named Jump"));
  // Takes the receiver away before Reload starts, so the event at time 0 finds nobody to call. The
  // `rig` reference must not be used after this.
  object.RemoveComponent(rig);
  world.Step(0.02f);
  animator.SetTrigger("Reload");
  animator.Advance(0.1f);
  EXPECT_TRUE(log.Has("OnReloadStart of state Reload has no receiver"));
}

// Each text breaks one rule and is otherwise acceptable, so the reason shows which check refused
// it. Reasons are matched as parts of the message, which leaves the rest of the wording free to
// change.
TEST(AnimatorControllerTest, MalformedControllersAreRefused) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {R"([])", "JSON object"},
      {R"({"states": []})", "at least one state"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "declared twice"},
      {R"({"states": [{"name": "A", "length": -1}]})", "negative length"},
      {R"({"states": [{"name": "A"}], "defaultState": "B"})", "default state"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})", "unknown state"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})", "neither conditions"},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "X"}]}]})",
       "unknown parameter"},
      {R"({"parameters": [{"name": "X", "type": "Vector"}], "states": [{"name": "A"}]})", "unknown type"},
      {R"({"parameters": [{"name": "X", "type": "Bool"}], "states": [{"name": "A"}],
           "transitions": [{"to": "A", "conditions": [{"parameter": "X", "mode": "Sometimes"}]}]})", "unknown mode"},
      {R"({"states": [{"name": "A", "events": [{"time": 0.5}]}]})", "without a function"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::Parse(nlohmann::json::parse(c.json), error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
  }
}

TEST(AnimatorControllerTest, AnimatorLoadsItsControllerFromContent) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  auto root = std::filesystem::temp_directory_path() / ("rubble_anim_content_test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "animators/Weapons");
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before anything reads it.
  std::ofstream(root / "animators/Weapons/Rifle.json") << kRig;
  const auto previousRoot = Content::Root();
  Content::SetRoot(root);
  // The content root and its cache outlive a single test. The cache is cleared here so that
  // earlier results cannot answer for the new root, and again at the end so that these files do
  // not leak into later tests.
  Content::ClearCache();
  {
    World world("anim");
    World::Scope scope(world);
    LogCapture log;
    GameObject& o = world.CreateGameObject("Rifle");
    {
      // The controller paths are set while the build scope is open, before the objects are
      // activated; the results are read only after Activate.
      World::BuildScope build(world);
      o.AddComponent<Animator>().controller = "Weapons/Rifle";
      world.CreateGameObject("Broken").AddComponent<Animator>().controller = "Weapons/Missing";
    }
    world.Activate(o);
    world.Activate(*world.Find("Broken"));
    EXPECT_EQ(o.GetComponent<Animator>()->GetCurrentAnimatorStateInfo().name, "Idle");
    // A controller that cannot be loaded leaves the animator without one and is reported by path,
    // and the other animator is not affected.
    EXPECT_FALSE(world.Find("Broken")->GetComponent<Animator>()->HasController());
    EXPECT_TRUE(log.Has("Weapons/Missing"));
  }
  Content::SetRoot(previousRoot);
  Content::ClearCache();
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace platform
