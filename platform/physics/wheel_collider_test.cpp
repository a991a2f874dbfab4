/*
 * Drives a four-wheeled car over flat ground to check the wheels as a whole. The fixture builds
 * the ground, a one-tonne chassis and its wheels; the tests set torques and steering, step the
 * world, and then read the body's motion and the wheels' state. The driving test is one continuous
 * run, so each phase starts from the motion the previous one left.
 */
#include "platform/physics/wheel_collider.h"

#include <gtest/gtest.h>

#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {
namespace {

class WheelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& ground = world.CreateGameObject("ground");
    // The slab is 1 high, so this puts its top at y = 0 and heights below can be read as heights
    // above the ground.
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {400, 1, 400};
    GameObject& car = world.CreateGameObject("car");
    car.transform().SetPosition({0, 1, 0});
    car.AddComponent<BoxCollider>().size = {1.8f, 0.5f, 4};
    body = &car.AddComponent<Rigidbody>();
    body->mass = 1000;
    // Front pair first, then the rear pair. Drive steers by index and relies on this order.
    for (Vector3 at : {Vector3(-0.9f, 0, 1.5f), Vector3(0.9f, 0, 1.5f), Vector3(-0.9f, 0, -1.5f), Vector3(0.9f, 0, -1.5f)}) {
      GameObject& w = world.CreateGameObject("wheel", &car.transform());
      w.transform().SetLocalPosition(at);
      auto& wheel = w.AddComponent<WheelCollider>();
      wheel.radius = 0.4f;
      wheel.suspensionDistance = 0.3f;
      wheels.push_back(&wheel);
    }
  }
  // Motor and brake act on all four wheels, while only the front two steer. Each call replaces the
  // settings of the last one.
  void Drive(float motor, float brake, float steer) {
    for (WheelCollider* w : wheels) {
      w->motorTorque = motor;
      w->brakeTorque = brake;
    }
    wheels[0]->steerAngle = wheels[1]->steerAngle = steer;
  }
  // Over the ground: Bullet adds the springs' push of the coming step to the vertical velocity.
  float Speed() const { return Magnitude(body->Velocity() * Vector3(1, 0, 1)); }

  // Must stay declared before physics, which is fetched from it.
  World world{"wheels"};
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;
};

TEST_F(WheelTest, CarDrivesTurnsAndStops) {
  // Lets the car drop onto its springs and settle before anything is measured.
  world.StepSeconds(1);
  // Resting on its springs, wheels on the ground, the chassis off it.
  for (WheelCollider* w : wheels) {
    ASSERT_TRUE(w->IsGrounded());
    EXPECT_EQ(w->GetGroundHit()->collider->gameObject().Name(), "ground");
    EXPECT_NEAR(w->GetGroundHit()->normal.y, 1, 1e-3f);
  }
  // The chassis is 0.5 high, so a level one lying on the ground would have its centre at 0.25.
  EXPECT_GT(body->transform().Position().y, 0.3f);
  EXPECT_LT(Speed(), 0.1f);

  Drive(400, 0, 0);
  world.StepSeconds(3);
  // Kept as the baseline for the turn: the sideways shift is measured from where the straight run
  // ended.
  const Vector3 straight = body->transform().Position();
  EXPECT_GT(straight.z, 2);
  EXPECT_NEAR(straight.x, 0, 0.2f);
  EXPECT_GT(body->Velocity().z, 1);
  EXPECT_GT(wheels[2]->Rpm(), 10);
  Vector3 pose;
  Quaternion spin;
  wheels[2]->GetWorldPose(pose, spin);
  EXPECT_NEAR(pose.z, wheels[2]->transform().Position().z, 0.05f);
  EXPECT_LT(pose.y, wheels[2]->transform().Position().y);  // hanging on its spring

  Drive(400, 0, 25);
  world.StepSeconds(2);
  EXPECT_GT(body->transform().Position().x, straight.x + 0.5f);  // turned right
  const float heading = body->transform().EulerAngles().y;
  // The bounds accept a right turn of less than half a circle.
  EXPECT_GT(heading, 10);
  EXPECT_LT(heading, 180);

  Drive(0, 3000, 0);
  world.StepSeconds(4);
  EXPECT_LT(Speed(), 0.1f);
  EXPECT_NEAR(wheels[0]->Rpm(), 0, 1);
}

TEST_F(WheelTest, WheelOffTheGroundIsNotGrounded) {
  // Far above the reach of the wheels, whose suspension and radius come to 0.7 together.
  body->transform().SetPosition({0, 20, 0});
  world.Step(0.02f);
  EXPECT_FALSE(wheels[0]->IsGrounded());
  EXPECT_FALSE(wheels[0]->GetGroundHit().has_value());
  // A disabled wheel leaves the vehicle.
  wheels[0]->SetEnabled(false);
  // Time enough to land: two seconds of free fall at 9.8 cover about 19.6 of the 20 metres. The
  // wheel still enabled must find the ground, which shows that the disabled one reads ungrounded
  // for being disabled and not for being in the air.
  world.StepSeconds(2);
  EXPECT_FALSE(wheels[0]->IsGrounded());
  EXPECT_TRUE(wheels[1]->IsGrounded());
}

}  // namespace
}  // namespace platform
