// Queries sync only what changed since the last sync: every kind of change made after a query must
// still reach the next query or step.
#include <gtest/gtest.h>

#include <functional>

#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace platform {
namespace {

constexpr float kEps = 1e-3f;

// The tests share one pattern: a first query makes the simulation take the objects in, then
// something changes, then a second query or step must see it. Without the first query the change
// would simply be part of the initial state and prove nothing.
class QuerySyncTest : public ::testing::Test {
 protected:
  GameObject& Make(const char* name, Vector3 position) {
    GameObject& o = world.CreateGameObject(name);
    o.transform().SetPosition(position);
    return o;
  }
  // The distance along +Z from the origin to the first collider, or -1.
  float Ahead(QueryTriggers triggers = QueryTriggers::Include, LayerMask mask = PhysicsWorld::kDefaultRaycastLayers) {
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, mask, triggers);
    // No real hit has a negative distance, so -1 can be compared exactly.
    return hit ? hit->distance : -1;
  }
  // Valid only for a body the simulation already knows, so call it after a sync.
  btRigidBody& BulletBody(const Rigidbody& body) { return *physics.Bullet().Find(body)->body; }

  World world{"sync"};
  // Declared after the world, so it ends before the world is destroyed.
  World::Scope scope{world};
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
};

TEST_F(QuerySyncTest, ShapeFieldsChangedAfterAQueryReachTheNextQuery) {
  struct Case {
    const char* name;
    std::function<Collider&(GameObject&)> add;
    std::function<void(Collider&)> change;
    // The object stands at z = 10. Box size 3 gives 10 - 1.5 = 8.5, and box centre 2 gives 12 -
    // 0.5 = 11.5. A capsule across the ray shows its radius, 9.5; turned along z it shows half its
    // default height of 2, so 9.0. The tolerance applies to the second distance only.
    float before, after;  // distance ahead to the surface
    float tolerance = kEps;
  } cases[] = {
      {"box size", [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); },
       [](Collider& c) { static_cast<BoxCollider&>(c).size = {1, 1, 3}; }, 9.5f, 8.5f},
      {"box centre", [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); },
       [](Collider& c) { static_cast<BoxCollider&>(c).center = {0, 0, 2}; }, 9.5f, 11.5f},
      {"sphere radius", [](GameObject& o) -> Collider& { return o.AddComponent<SphereCollider>(); },
       [](Collider& c) { static_cast<SphereCollider&>(c).radius = 2; }, 9.5f, 8.0f},
      {"capsule direction", [](GameObject& o) -> Collider& { return o.AddComponent<CapsuleCollider>(); },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = 2; }, 9.5f, 9.0f},
      {"capsule height",
       [](GameObject& o) -> Collider& {
         // Turned along the ray first, since height changes the distance only then: 10 - 6 / 2 =
         // 7.
         auto& c = o.AddComponent<CapsuleCollider>();
         c.direction = 2;
         return c;
       },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 6; }, 9.0f, 7.0f},
      {"mesh",
       [](GameObject& o) -> Collider& {
         auto& m = o.AddComponent<MeshCollider>();
         m.SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
         return m;
       },
       [](Collider& c) {
         static_cast<MeshCollider&>(c).SetMesh({{-1, -1, -4}, {1, -1, -4}, {1, 1, -4}, {-1, 1, -4}},
                                              {0, 1, 2, 0, 2, 3});
       },
       10.0f, 6.0f},
      {"convex",
       [](GameObject& o) -> Collider& {
         // Before the change the ray passes over the triangle, which lies flat at y = -1, and hits
         // the quad at 11. The hull's front face runs from z = -1 at the bottom to z = 1 at the
         // top, so at y = 0 it is met at 10.
         auto& m = o.AddComponent<MeshCollider>();
         // A quad behind the ray's aim and a triangle below it: the hull's front face slants
         // through the aim a metre nearer.
         m.SetMesh({{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, -1}, {1, -1, -1}, {0, -1, 1}},
                   {0, 1, 2, 0, 2, 3, 4, 5, 6});
         return m;
       },
       [](Collider& c) { static_cast<MeshCollider&>(c).convex = true; }, 11.0f, 10.0f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = Make("shape", {0, 0, 10});
    Collider& collider = c.add(o);
    EXPECT_NEAR(Ahead(), c.before, kEps);
    c.change(collider);
    EXPECT_NEAR(Ahead(), c.after, c.tolerance);
    // The next shape takes the same place and must not be hidden by this one.
    world.DestroyImmediate(o);
  }
}

TEST_F(QuerySyncTest, TriggerEnabledStateAndLayerChangedAfterAQueryReachTheNextQuery) {
  BoxCollider& box = Make("box", {0, 0, 10}).AddComponent<BoxCollider>();
  ASSERT_NEAR(Ahead(QueryTriggers::Ignore), 9.5f, kEps);
  box.isTrigger = true;
  EXPECT_EQ(Ahead(QueryTriggers::Ignore), -1);
  EXPECT_NEAR(Ahead(QueryTriggers::Include), 9.5f, kEps);
  // Undone before disabling, so that each miss has a single cause.
  box.isTrigger = false;
  box.SetEnabled(false);
  EXPECT_EQ(Ahead(), -1);
  box.SetEnabled(true);
  EXPECT_NEAR(Ahead(), 9.5f, kEps);
  box.gameObject().SetLayer(2);  // "Ignore Raycast"
  EXPECT_EQ(Ahead(), -1);
  // Checked on the Bullet side as well, because a query that read the game object's layer would
  // miss even if this stored layer were old.
  EXPECT_EQ(physics.Bullet().Find(box)->layer, 2) << "the layer of the Bullet object is stale";
}

TEST_F(QuerySyncTest, MaterialChangedAfterAQueryReachesBullet) {
  // A static collider and a body keep their material in different Bullet objects, so both are
  // tried, with four different values so that a mix-up shows.
  BoxCollider& still = Make("still", {0, 0, 10}).AddComponent<BoxCollider>();
  Rigidbody& body = Make("body", {0, 5, 10}).AddComponent<Rigidbody>();
  body.gameObject().AddComponent<BoxCollider>();
  Ahead();
  still.material = PhysicsMaterial{0.1f, 0.7f};
  body.GetComponent<BoxCollider>()->material = PhysicsMaterial{0.2f, 0.3f};
  Ahead();
  const btCollisionObject& object = *physics.Bullet().Find(still)->object;
  EXPECT_NEAR(object.getFriction(), 0.1f, kEps);
  EXPECT_NEAR(object.getRestitution(), 0.7f, kEps);
  EXPECT_NEAR(BulletBody(body).getFriction(), 0.2f, kEps);
  EXPECT_NEAR(BulletBody(body).getRestitution(), 0.3f, kEps);
}

TEST_F(QuerySyncTest, RigidbodySettingsChangedAfterAQueryReachBullet) {
  Rigidbody& body = Make("body", {0, 0, 10}).AddComponent<Rigidbody>();
  body.gameObject().AddComponent<BoxCollider>();
  Ahead();
  body.mass = 4;
  body.drag = 5;
  body.useGravity = false;
  body.constraints = kFreezePositionY;
  body.SetCenterOfMass({0, 0, 1});
  Ahead();
  btRigidBody& b = BulletBody(body);
  // Bullet stores the inverse of the mass: 1 / 4 = 0.25.
  EXPECT_NEAR(b.getInvMass(), 0.25f, kEps);
  EXPECT_GT(b.getLinearDamping(), 0.0f);
  EXPECT_NEAR(b.getGravity().length(), 0.0f, kEps);
  // A frozen axis appears in Bullet as a linear factor of zero.
  EXPECT_NEAR(b.getLinearFactor().y(), 0.0f, kEps);
  // Bullet puts a body's origin at its centre of mass, so moving that centre by one metre shifts
  // the origin from 10 to 11 although the game object stays where it is.
  EXPECT_NEAR(b.getWorldTransform().getOrigin().z(), 11.0f, kEps);
  body.isKinematic = true;
  Ahead();
  // The Bullet body is looked up again instead of reusing `b`, so the check does not rely on it
  // being the same object after the change.
  EXPECT_TRUE(BulletBody(body).isKinematicObject());
}

TEST_F(QuerySyncTest, ARigidbodyAddedAfterAQueryTakesTheCollidersBelowIt) {
  GameObject& parent = Make("parent", {0, 0, 10});
  GameObject& child = world.CreateGameObject("child", &parent.transform());
  child.AddComponent<BoxCollider>();
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->rigidbody.Get(), nullptr);
  // The child's collider is already in the simulation as a static one and must move over to the
  // new body above it.
  Rigidbody& body = parent.AddComponent<Rigidbody>();
  hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->rigidbody.Get(), &body);
  // Disabling the body must give the collider back: still hit, but with no rigidbody.
  body.SetEnabled(false);
  hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->rigidbody.Get(), nullptr);
}

TEST_F(QuerySyncTest, AConnectedBodyGivenAfterAQueryIsJoined) {
  Rigidbody& held = Make("held", {0, 0, 10}).AddComponent<Rigidbody>();
  held.gameObject().AddComponent<BoxCollider>();
  held.useGravity = false;
  Rigidbody& falling = Make("falling", {2, 0, 10}).AddComponent<Rigidbody>();
  falling.gameObject().AddComponent<BoxCollider>();
  auto& joint = held.gameObject().AddComponent<FixedJoint>();
  // Lets the joint go through some steps without a connected body, so that the later assignment is
  // a change and not its first setup.
  world.StepSeconds(0.1f);
  Ahead();
  joint.connectedBody = &falling;
  world.StepSeconds(0.5f);
  // The held body has no gravity of its own, so only the joint can pull it down. Two equal masses
  // sharing one weight fall about 0.6 in half a second, which leaves room above the limit of 0.2.
  EXPECT_LT(held.transform().Position().y, -0.2f) << "the held body should hang on the falling one";
}

}  // namespace
}  // namespace platform
