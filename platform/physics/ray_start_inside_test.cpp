// A ray that starts inside a solid collider passes out of it unseen: the player's own capsule never
// blocks the rays cast from its camera.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace platform {
namespace {

// One arrangement of colliders to cast rays at. The build function adds its components to a fresh
// object standing at the origin, so a single list serves both the test from inside and the test
// from outside.
struct Case {
  const char* name;
  std::function<void(GameObject&)> build;  // colliders about the origin of the object
};

CapsuleCollider& Capsule(GameObject& o) {
  auto& capsule = o.AddComponent<CapsuleCollider>();
  capsule.radius = 0.5f;
  capsule.height = 2;
  return capsule;
}

const std::vector<Case>& Shapes() {
  static const std::vector<Case> cases = {
      {"box", [](GameObject& o) { o.AddComponent<BoxCollider>().size = {2, 2, 2}; }},
      {"sphere", [](GameObject& o) { o.AddComponent<SphereCollider>().radius = 1; }},
      {"capsule", [](GameObject& o) { Capsule(o); }},
      {"convex mesh", [](GameObject& o) {
         auto& m = o.AddComponent<MeshCollider>();
         m.convex = true;
         // The eight corners of a cube from -1 to 1 and its twelve triangles, so the mesh fills
         // the same space as the box case.
         m.SetMesh({{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                   {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1, 3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6,
                    1, 6, 2});
       }},
      {"player body", [](GameObject& o) {
         Capsule(o);
         auto& body = o.AddComponent<Rigidbody>();
         body.useGravity = false;
         body.constraints = kFreezeRotation;
       }},
      {"body of two colliders", [](GameObject& o) {
         Capsule(o);
         // This box stands two units to the side, clear of rays running along z at x = 0. They
         // meet the capsule alone, which keeps the expected hit counts the same as for the single
         // shapes.
         o.AddComponent<BoxCollider>().center = {2, 0, 0};
         o.AddComponent<Rigidbody>().isKinematic = true;
       }},
  };
  return cases;
}

class RayStartInsideTest : public ::testing::Test {
 protected:
  RayStartInsideTest() {
    BoxCollider& box = world.CreateGameObject("wall").AddComponent<BoxCollider>();
    box.transform().SetPosition({0, 0, 10});
    // One unit thick around z = 10, so the near face is at z = 9.5, the number the distances below
    // are measured from.
    box.size = {10, 10, 1};
    wall = &box;
  }

  // Must stay declared before physics, whose initializer asks this world for the system.
  World world{"rays"};
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
  Collider* wall = nullptr;
};

TEST_F(RayStartInsideTest, TheColliderAroundTheOriginIsPassedUnseen) {
  for (const Case& c : Shapes()) {
    SCOPED_TRACE(c.name);
    GameObject& shape = world.CreateGameObject(c.name);
    c.build(shape);
    // The second origin is off centre, so the result does not hang on the ray starting exactly at
    // the middle of a shape.
    for (Vector3 origin : {Vector3(0, 0, 0), Vector3(0, 0.3f, 0.2f)}) {
      auto hit = physics.Raycast(origin, {0, 0, 1});
      ASSERT_TRUE(hit.has_value());
      EXPECT_EQ(hit->collider.Get(), wall);
      // Distance counts from the ray's own start: 9.5 from the origin, 9.3 from the start that is
      // 0.2 further forward.
      EXPECT_NEAR(hit->distance, 9.5f - origin.z, 1e-3f);
      auto all = physics.RaycastAll(origin, {0, 0, 1});
      ASSERT_EQ(all.size(), 1u);
      EXPECT_EQ(all[0].collider.Get(), wall);
    }
    // Every case stands at the origin, so a shape left over would overlap the next one and spoil
    // its hit counts.
    world.DestroyImmediate(shape);
  }
}

// The counterpart of the test above: the skipping must depend on where the ray starts, not on the
// collider or its body.
TEST_F(RayStartInsideTest, TheSameColliderStillStopsRaysFromOutside) {
  for (const Case& c : Shapes()) {
    SCOPED_TRACE(c.name);
    GameObject& shape = world.CreateGameObject(c.name);
    c.build(shape);
    auto hit = physics.Raycast({0, 0, -5}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->gameObject(), &shape);
    // The near surface lies in front of the object's centre, which is 5 away: the box is met at 4,
    // the capsule of radius 0.5 at 4.5.
    EXPECT_LT(hit->distance, 5);
    EXPECT_EQ(physics.RaycastAll({0, 0, -5}, {0, 0, 1}).size(), 2u);
    world.DestroyImmediate(shape);
  }
}

TEST_F(RayStartInsideTest, OnlyTheColliderHoldingTheOriginIsSkipped) {
  GameObject& player = world.CreateGameObject("player");
  Capsule(player);
  player.AddComponent<Rigidbody>().useGravity = false;
  GameObject& crate = world.CreateGameObject("crate");
  crate.transform().SetPosition({0, 0, 3});
  crate.AddComponent<BoxCollider>();
  auto hit = physics.Raycast({0, 0.3f, 0}, {0, 0, 1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(&hit->collider->gameObject(), &crate);
  // The crate's near face: centre at 3 less half of its default size of 1.
  EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
}

}  // namespace
}  // namespace platform
