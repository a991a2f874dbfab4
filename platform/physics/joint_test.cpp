/*
 * Steps small worlds of jointed boxes and checks where the bodies end up. The fixture owns a fresh
 * world for each test, and most tests hang a bob from the world with Pendulum, then set up the
 * joint before the first step, when its settings are taken.
 */
#include "platform/physics/joint.h"

#include <gtest/gtest.h>

#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {
namespace {

class JointTest : public ::testing::Test {
 protected:
  Rigidbody& Body(std::string name, Vector3 position) {
    GameObject& o = world.CreateGameObject(std::move(name));
    o.transform().SetPosition(position);
    auto& box = o.AddComponent<BoxCollider>();
    box.size = Vector3(0.4f);
    return o.AddComponent<Rigidbody>();
  }
  // A body one metre right of the origin, hung from the world at the origin.
  template <class J>
  J& Pendulum() {
    Rigidbody& body = Body("bob", {1, 0, 0});
    auto& joint = body.gameObject().AddComponent<J>();
    // The anchor is in the bob's frame: with the bob at x = 1, an anchor of -1 puts the pivot at
    // the origin.
    joint.anchor = {-1, 0, 0};
    return joint;
  }

  World world{"joints"};
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
};

TEST_F(JointTest, HingeSwingsAboutItsAxisAtFixedDistance) {
  auto& hinge = Pendulum<HingeJoint>();
  hinge.axis = {0, 0, 1};
  Transform& bob = hinge.transform();
  float lowest = 0;
  for (int i = 0; i < 100; ++i) {
    world.Step(0.02f);
    // The lowest point is tracked over all 100 steps, because the bob keeps swinging and may be
    // anywhere at the end.
    lowest = std::min(lowest, bob.Position().y);
    EXPECT_NEAR(Magnitude(bob.Position()), 1, 0.03f);
    EXPECT_NEAR(bob.Position().z, 0, 0.01f);
  }
  EXPECT_LT(lowest, -0.95f);  // it swung through the bottom
}

TEST_F(JointTest, LimitsHoldTheSwing) {
  struct Case {
    const char* name;
    std::function<Joint&()> make;
    float degrees;
  };
  const std::vector<Case> cases = {
      {"hinge", [&]() -> Joint& {
         auto& hinge = Pendulum<HingeJoint>();
         hinge.axis = {0, 0, 1};
         hinge.useLimits = true;
         hinge.minAngle = -20;
         hinge.maxAngle = 20;
         return hinge;
       }, 20},
      {"character", [&]() -> Joint& {
         auto& joint = Pendulum<CharacterJoint>();
         joint.swing1Limit = 20;
         joint.swing2Limit = 20;
         return joint;
       }, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Joint& joint = c.make();
    Transform& bob = joint.transform();
    world.StepSeconds(2);
    // Five degrees of give are allowed: for a limit of 20 the bob must stay above -sin(25°), about
    // -0.42. The second check makes sure it fell at all, so a rigid joint would not pass.
    EXPECT_GT(bob.Position().y, -std::sin((c.degrees + 5) * kDegToRad));
    EXPECT_LT(bob.Position().y, -0.1f);
    // Removed at once, since the next case puts its bob in the same place.
    world.DestroyImmediate(bob.gameObject());
  }
}

TEST_F(JointTest, FixedJointCarriesTheConnectedBody) {
  Rigidbody& a = Body("a", {0, 0, 0});
  Rigidbody& b = Body("b", {1, 0, 0});
  // Without gravity the push on a is the only cause of motion, so b can only travel along z by
  // being carried.
  a.useGravity = b.useGravity = false;
  auto& joint = a.gameObject().AddComponent<FixedJoint>();
  joint.connectedBody = &b;
  a.AddForce({0, 0, 5}, ForceMode::VelocityChange);
  world.StepSeconds(1);
  EXPECT_GT(b.transform().Position().z, 1);
  EXPECT_NEAR(Distance(a.transform().Position(), b.transform().Position()), 1, 0.02f);
}

TEST_F(JointTest, OverloadedJointBreaksAndIsDestroyed) {
  // The default break force is infinite, so this joint is the control that must hold while the
  // weak one gives way.
  auto& strong = Pendulum<FixedJoint>();
  auto& weakBody = Body("weak", {5, 0, 0});
  auto& weak = weakBody.gameObject().AddComponent<FixedJoint>();
  weak.breakForce = 1;  // the bob weighs far more
  // The handle outlives the joint, so the test can ask whether it was destroyed.
  Ref<Joint> weakRef(weak);
  world.StepSeconds(1);
  EXPECT_FALSE(weakRef);
  EXPECT_LT(weakBody.transform().Position().y, -2);
  EXPECT_NEAR(strong.transform().Position().y, 0, 0.02f);
}

TEST_F(JointTest, DestroyingAConnectedBodyLeavesTheJointOnTheWorld) {
  Rigidbody& a = Body("a", {0, 0, 0});
  Rigidbody& b = Body("b", {1, 0, 0});
  b.gameObject().AddComponent<FixedJoint>().connectedBody = &a;
  world.StepSeconds(0.2f);  // the pair falls together
  world.Destroy(a.gameObject());
  world.Step(0.02f);
  // Sampled one step after the destruction, when the joint has lost its partner; b must then stay
  // near this height.
  const float heldAt = b.transform().Position().y;
  world.StepSeconds(0.5f);
  EXPECT_EQ(world.Find("a"), nullptr);
  EXPECT_LT(heldAt, -0.1f);
  EXPECT_NEAR(b.transform().Position().y, heldAt, 0.05f);  // now held by the world where it was
}

}  // namespace
}  // namespace platform
