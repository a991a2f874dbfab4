// States that move transforms by authored curves: the hands' walking bob and the like.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/anim/animator.h"
#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {
namespace {

// Leaves room for float rounding only: the smallest position offset checked below, 0.005, is 500
// times larger.
constexpr float kEps = 1e-5f;

// With no "defaultState" the first state, Idle, is the start. Walk drives the bob scaled by
// WalkSpeed and the hands themselves at full weight, so one state shows both cases. Kick does not
// loop and is reached only by Play.
constexpr const char* kHands = R"({
  "parameters": [{"name": "WalkSpeed", "type": "Float"}, {"name": "Walking", "type": "Bool"}],
  "states": [
    {"name": "Idle", "loop": true},
    {"name": "Walk", "length": 0.5, "loop": true,
     "poses": [{"transform": "Model/Bob", "weight": "WalkSpeed",
                "position": [[0, 0, 0, 0], [0.5, 0, -0.02, 0], [1, 0, 0, 0]],
                "rotation": [[0, 0, 0, 0], [0.5, 2, 0, 0], [1, 0, 0, 0]]},
               {"transform": "", "position": [[0, 0, 0, 0], [1, 1, 0, 0]]}]},
    {"name": "Kick", "length": 0.2, "poses": [{"transform": "Model/Bob", "position": [[0, 0, 0, 0], [1, 0, 0, -0.1]]}]}
  ],
  "transitions": [
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walking", "mode": "If"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Walking", "mode": "IfNot"}]}
  ]})";

// Uses EXPECT because ASSERT works only in functions that return void. After a failure the test
// goes on with an empty controller, and the failure stays recorded.
AnimatorController Parse(const char* json) {
  std::string error;
  auto parsed = AnimatorController::Parse(nlohmann::json::parse(json), error);
  EXPECT_TRUE(parsed) << error;
  return parsed.value_or(AnimatorController{});
}

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
  EXPECT_NEAR(actual.z, expected.z, kEps);
}

// A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; hence
// the absolute value.
void ExpectSameRotation(Quaternion actual, Quaternion expected) {
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, kEps);
}

// At 0.75 the curve is halfway from the middle key to the last: x = 0.5 * 1 + 2 * 0.125 * 0.5 +
// 0.5 * 2 = 1.625, and z = 0.5 * -2 = -1.
TEST(AnimatorCurveTest, HoldsOutsideItsKeysAndRunsSmoothlyBetween) {
  AnimatorCurve curve;
  curve.keys = {{0, Vector3(0)}, {0.5f, Vector3(1, 0, -2)}, {1, Vector3(2, 0, 0)}};
  struct Case {
    float time;
    Vector3 expected;
  };
  const Case cases[] = {
      {-1, {0, 0, 0}}, {0, {0, 0, 0}}, {0.5f, {1, 0, -2}}, {1, {2, 0, 0}}, {3, {2, 0, 0}},
      // The middle key's slope runs from its neighbours (2 per unit in x, 0 in z); the ends are flat.
      {0.25f, {0.375f, 0, -1}}, {0.75f, {1.625f, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    ExpectNear(curve.Evaluate(c.time), c.expected);
  }
  // A lone key gives its value at other times too, with no neighbour to blend with.
  AnimatorCurve single;
  single.keys = {{0.3f, Vector3(4)}};
  ExpectNear(single.Evaluate(0.9f), Vector3(4));
}

// Builds Hands > Model > Bob, so that the path "Model/Bob" leads from the animator's object to the
// bob. The bob gets its rest pose before the controller is set, because the offsets are expected
// on top of that pose.
class PoseDriverTest : public ::testing::Test {
 protected:
  PoseDriverTest() {
    bob.transform().SetLocalPosition(kRestPosition);
    bob.transform().SetLocalRotation(kRestRotation);
    animator.SetController(std::make_shared<const AnimatorController>(Parse(kHands)));
  }

  // Both rest values differ from zero, so a driver that overwrote the pose instead of adding to it
  // would fail. They are declared first and are ready when the constructor's body uses them.
  const Vector3 kRestPosition{0, 1, 0.5f};
  const Quaternion kRestRotation = Euler(0, 10, 0);
  World world{"anim"};
  World::Scope scope{world};
  GameObject& hands = world.CreateGameObject("Hands");
  GameObject& model = world.CreateGameObject("Model", &hands.transform());
  GameObject& bob = world.CreateGameObject("Bob", &model.transform());
  Animator& animator = hands.AddComponent<Animator>();
};

TEST_F(PoseDriverTest, WalkingBobsTheHandsByTheCurvesScaledByTheWeight) {
  animator.SetBool("Walking", true);
  animator.SetFloat("WalkSpeed", 1);
  // 0.125 of 0.5 seconds is 0.25, halfway to the middle key. All slopes of the bob's curves are 0,
  // so it gets half of -0.02 and half of 2 degrees. The hands' curve has just two keys, so u =
  // 0.25 and x = 3 * 0.0625 - 2 * 0.015625 = 0.15625.
  animator.Advance(0.125f);  // a quarter of the walk cycle
  ASSERT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Walk");
  ExpectNear(bob.transform().LocalPosition(), kRestPosition + Vector3(0, -0.01f, 0));
  ExpectSameRotation(bob.transform().LocalRotation(), kRestRotation * Euler(1, 0, 0));
  ExpectNear(hands.transform().LocalPosition(), Vector3(0.15625f, 0, 0));

  // Half the weight halves the bob's offsets to -0.005 and 0.5 degrees. The hands' pose names no
  // weight and stays the same.
  animator.SetFloat("WalkSpeed", 0.5f);
  animator.Advance(0.5f);  // a whole cycle on: the same point of the next loop
  ExpectNear(bob.transform().LocalPosition(), kRestPosition + Vector3(0, -0.005f, 0));
  ExpectSameRotation(bob.transform().LocalRotation(), kRestRotation * Euler(0.5f, 0, 0));
  ExpectNear(hands.transform().LocalPosition(), Vector3(0.15625f, 0, 0));
}

TEST_F(PoseDriverTest, LeavingTheStatePutsTheTransformsBackAndThenLeavesThemAlone) {
  animator.SetBool("Walking", true);
  animator.SetFloat("WalkSpeed", 1);
  // At 0.4 of the cycle both transforms are away from rest, so the checks after the change to Idle
  // prove a real return.
  animator.Advance(0.2f);
  animator.SetBool("Walking", false);
  animator.Advance(0.02f);
  ASSERT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Idle");
  ExpectNear(bob.transform().LocalPosition(), kRestPosition);
  ExpectSameRotation(bob.transform().LocalRotation(), kRestRotation);
  ExpectNear(hands.transform().LocalPosition(), Vector3(0));
  // No state drives the bob now: what other code does with it stays.
  bob.transform().SetLocalPosition({3, 3, 3});
  animator.Advance(0.02f);
  ExpectNear(bob.transform().LocalPosition(), Vector3(3, 3, 3));
}

TEST_F(PoseDriverTest, AStateThatDoesNotLoopHoldsItsLastPose) {
  animator.Play("Kick");
  animator.Advance(0.1f);
  ExpectNear(bob.transform().LocalPosition(), kRestPosition + Vector3(0, 0, -0.05f));
  animator.Advance(1.0f);
  ExpectNear(bob.transform().LocalPosition(), kRestPosition + Vector3(0, 0, -0.1f));
}

// Has its own world because the fixture would create the missing children. The path is already
// logged once the controller is set, before any time passes, and Walk still moves the hands
// through its other pose.
TEST(PoseDriverMissingTest, ATargetThatIsNotThereIsReportedAndTheOthersStillMove) {
  World world("anim");
  World::Scope scope(world);
  LogCapture log;
  GameObject& hands = world.CreateGameObject("Hands");
  Animator& animator = hands.AddComponent<Animator>();
  animator.SetController(std::make_shared<const AnimatorController>(Parse(kHands)));
  EXPECT_TRUE(log.Has("Model/Bob"));
  animator.SetBool("Walking", true);
  animator.Advance(0.125f);
  ExpectNear(hands.transform().LocalPosition(), Vector3(0.15625f, 0, 0));
}

// Leaving out "transform" is allowed, so the curve and weight cases fail for their stated reason
// alone. A weight that names a bool is refused with the same words as one that is not declared,
// and two keys at the same time do not count as rising.
TEST(PoseDriverParseTest, MalformedPosesAreRefusedWithTheReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"states": [{"name": "A", "poses": [{"position": [[0, 1, 2]]}]}]})", "not [time, x, y, z]"},
      {R"({"states": [{"name": "A", "poses": [{"rotation": [[0, 0, 0, "up"]]}]}]})", "not [time, x, y, z]"},
      {R"({"states": [{"name": "A", "poses": [{"position": [[0.5, 0, 0, 0], [0.5, 1, 0, 0]]}]}]})", "rising time"},
      {R"({"states": [{"name": "A", "poses": [{"position": []}]}]})", "not a list of keys"},
      {R"({"states": [{"name": "A", "poses": [{"position": [[0, 0, 0, 0]], "weight": "Speed"}]}]})",
       "no float parameter"},
      {R"({"parameters": [{"name": "On", "type": "Bool"}],
           "states": [{"name": "A", "poses": [{"position": [[0, 0, 0, 0]], "weight": "On"}]}]})",
       "no float parameter"},
      {R"({"states": [{"name": "A", "poses": [{"transform": 3}]}]})", "not a text"},
      {R"({"states": [{"name": "A", "poses": [7]}]})", "not an object"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::Parse(nlohmann::json::parse(c.json), error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
  }
}

}  // namespace
}  // namespace platform
