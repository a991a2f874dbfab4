/*
 * Exercises the physics service through a real world: tests build game objects with colliders and
 * bodies, then either query at once or step the world and read back transforms, velocities and
 * callbacks. Queries need no step first, because they take moved transforms and changed fields in
 * by themselves. A fixture test gets its own world, so objects and ignored pairs don't carry over,
 * but objects made in a loop share one world and must be destroyed before the next round. Expected
 * distances follow from the geometry: surface position along the ray is object position minus half
 * extent.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/layer_collision_matrix.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace platform {
namespace {

// For results that come straight from geometry. Bodies that settle on the ground get a wider
// margin, such as 0.05, written at the check.
constexpr float kEps = 1e-3f;

// A quad of two triangles in the plane z = `z`, spanning -h..h in x and y.
void SetQuad(MeshCollider& mesh, float z, float h = 1.0f) {
  // The corners run counter-clockwise seen from +z, so the winding normal points along +z. A ray
  // from the origin along +z therefore meets the back of the quad, and the mesh case below still
  // expects a hit with normal z of -1, turned towards the ray.
  mesh.SetMesh({{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}}, {0, 1, 2, 0, 2, 3});
}

class PhysicsTest : public ::testing::Test {
 protected:
  // The position is set after parenting and is a world position: "left" at {-1, 3, 0} under a root
  // at {0, 3, 0} sits one metre to the side of the root, not three metres above it.
  GameObject& Make(std::string name, Vector3 position, Transform* parent = nullptr) {
    GameObject& o = world.CreateGameObject(std::move(name), parent);
    o.transform().SetPosition(position);
    return o;
  }
  // Without a Rigidbody the box is static. Tests keep the returned reference to compare its
  // address with the colliders that queries report.
  BoxCollider& Box(std::string name, Vector3 position, Vector3 size = Vector3(1)) {
    auto& box = Make(std::move(name), position).AddComponent<BoxCollider>();
    box.size = size;
    return box;
  }
  GameObject& Ground() {
    // Centre at y = -0.5 and height 1 put the top face at y = 0, so a unit crate at rest has its
    // centre at y = 0.5. The underside is at y = -1.
    return Box("ground", {0, -0.5f, 0}, {20, 1, 20}).gameObject();
  }
  // A dynamic body with a box of the default size 1. Gravity pulls it as soon as the world steps,
  // so tests that need it to stay put switch useGravity off first.
  Rigidbody& Crate(std::string name, Vector3 position) {
    GameObject& o = Make(std::move(name), position);
    o.AddComponent<BoxCollider>();
    return o.AddComponent<Rigidbody>();
  }

  // Must stay above `physics`, which is initialised from it; members are built in the order they
  // are declared.
  World world{"physics"};
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
};

// Rays and sweeps ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaysHitEachShapeAtItsSurface) {
  struct Case {
    const char* name;
    // Adds the collider to the target and returns it, so the loop can check that the hit names
    // this very component.
    std::function<Collider&(GameObject&)> add;
    float expected;  // distance from the origin along +Z to the surface
  };
  const std::vector<Case> cases = {
      {"box", [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); }, 9.5f},
      {"box off centre", [](GameObject& o) -> Collider& {
         // The centre offset is local: the box spans z from 10 - 1 - 1 = 8 to 10, so its near face
         // is at 8.
         auto& b = o.AddComponent<BoxCollider>();
         b.center = {0, 0, -1};
         b.size = {1, 1, 2};
         return b;
       }, 8.0f},
      {"sphere", [](GameObject& o) -> Collider& {
         auto& s = o.AddComponent<SphereCollider>();
         s.radius = 2;
         return s;
       }, 8.0f},
      {"capsule along z", [](GameObject& o) -> Collider& {
         // Direction 2 is the z axis, and the height includes both caps: 10 - 4 / 2 = 8. If the
         // caps came on top of the height, the surface would be at 7.5.
         auto& c = o.AddComponent<CapsuleCollider>();
         c.radius = 0.5f;
         c.height = 4;
         c.direction = 2;
         return c;
       }, 8.0f},
      {"mesh", [](GameObject& o) -> Collider& {
         auto& m = o.AddComponent<MeshCollider>();
         SetQuad(m, -0.25f);
         return m;
       }, 9.75f},
      {"convex mesh", [](GameObject& o) -> Collider& {
         auto& m = o.AddComponent<MeshCollider>();
         // The hull comes from the points, a pyramid with its base at local z = -1, so the ray
         // meets the base at 9. The triangles listed don't close the shape and needn't.
         m.convex = true;
         m.SetMesh({{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3, 0, 1, 4});
         return m;
       }, 9.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& target = Make(c.name, {0, 0, 10});
    Collider& collider = c.add(target);
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, c.expected, 0.05f);
    EXPECT_NEAR(hit->point.z, c.expected, 0.05f);
    EXPECT_NEAR(hit->normal.z, -1, 0.05f);
    EXPECT_EQ(hit->collider.Get(), &collider);
    // A collider without a body reports its own object's transform and an empty rigidbody.
    // ChildCollidersFormOneBody covers the other case.
    EXPECT_EQ(hit->transform.Get(), &target.transform());
    EXPECT_FALSE(hit->rigidbody);
    // A ray that ends 0.1 short of the surface must miss, which shows that maxDistance limits the
    // hit. The 0.1 is wider than the 0.05 allowed on the surface itself.
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, c.expected - 0.1f).has_value());
    // The next target goes to the same place, so this one must be gone at once or the next ray
    // could hit it.
    world.DestroyImmediate(target);
  }
}

TEST_F(PhysicsTest, RaysFollowMaskAndTriggerRule) {
  BoxCollider& near = Box("near trigger", {0, 0, 5});
  near.isTrigger = true;
  BoxCollider& far = Box("far", {0, 0, 10});
  // The near box keeps the default layer 0, so mask and trigger rule can each remove one box
  // without touching the other.
  far.gameObject().SetLayer(8);
  struct Case {
    LayerMask mask;
    QueryTriggers triggers;
    const Collider* expected;
  };
  // A collider must pass both the mask and the trigger rule. With all layers and triggers ignored,
  // the ray goes through the near box at 4.5 and reports the far one; leaving out layer 8 as well
  // removes both.
  const std::vector<Case> cases = {
      {Layers::kAll, QueryTriggers::Include, &near},
      {Layers::kAll, QueryTriggers::Ignore, &far},
      {~Layers::Bit(8), QueryTriggers::Ignore, nullptr},
      {Layers::Bit(8), QueryTriggers::Include, &far},
      {PhysicsWorld::kDefaultRaycastLayers, QueryTriggers::Include, &near},
      {0, QueryTriggers::Include, nullptr},
  };
  for (const Case& c : cases) {
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, PhysicsWorld::kInfinity, c.mask, c.triggers);
    EXPECT_EQ(hit ? hit->collider.Get() : nullptr, c.expected) << "mask " << c.mask;
  }
  // The default mask lacks bit 2, so the ray now passes the near box although triggers are
  // included.
  near.gameObject().SetLayer(2);  // "Ignore Raycast"
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(hit ? hit->collider.Get() : nullptr, &far);
}

// The box stands in the way of the rays, so a miss comes from refusing the input and not from an
// empty scene.
TEST_F(PhysicsTest, BadQueriesFindNothing) {
  Box("box", {0, 0, 5});
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}).has_value());
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, -1).has_value());
  // NaN compares false with everything, so a plain "less than zero" test would let it through.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, std::nanf("")).has_value());
  EXPECT_TRUE(physics.RaycastAll({0, 0, 0}, {0, 0, 0}).empty());
  // A sweep needs a radius above zero, unlike an overlap, where radius 0 is a valid test of a
  // point.
  EXPECT_FALSE(physics.SphereCast({0, 0, 0}, 0, {0, 0, 1}).has_value());
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 5}, -1).empty());
}

TEST_F(PhysicsTest, RaycastAllGivesEachColliderOnceNearestFirst) {
  // Created out of order, so that creation order can't pass for order by distance.
  Box("c", {0, 0, 30});
  Box("a", {0, 0, 10});
  auto& mesh = Make("mesh", {0, 0, 20}).AddComponent<MeshCollider>();
  // Two parallel quads in one mesh: the ray crosses the collider twice but reports it once.
  mesh.SetMesh({{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
               {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
  auto hits = physics.RaycastAll({0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider->gameObject().Name(), "a");
  EXPECT_EQ(hits[1].collider->gameObject().Name(), "mesh");
  // The quads lie at 20 - 1 = 19 and 20 + 1 = 21. The one hit kept for the mesh must be the
  // nearer.
  EXPECT_NEAR(hits[1].distance, 19, kEps);
  EXPECT_EQ(hits[2].collider->gameObject().Name(), "c");
  // A limit of 15 reaches "a" at 9.5 but neither the mesh at 19 nor "c" at 29.5.
  EXPECT_EQ(physics.RaycastAll({0, 0, 0}, {0, 0, 1}, 15).size(), 1u);
}

TEST_F(PhysicsTest, SphereCastStopsWhereTheSphereTouches) {
  Box("wall", {0, 0, 10}, {10, 10, 1});
  auto hit = physics.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 50);
  ASSERT_TRUE(hit.has_value());
  // The wall's face is at 10 - 0.5 = 9.5 and the sphere touches it when its centre is 0.5 before
  // that, at 9.0. The distance tells how far the centre moved, while the point lies on the wall
  // itself.
  EXPECT_NEAR(hit->distance, 9.0f, 0.05f);
  EXPECT_NEAR(hit->point.z, 9.5f, 0.05f);
  EXPECT_NEAR(hit->normal.z, -1, 0.05f);
  // A ray beside a small box misses it; a fat sphere along the same line does not.
  Box("post", {0.8f, 0, 5}, {0.2f, 0.2f, 0.2f});
  // The post spans x from 0.7 to 0.9, so a ray at x = 0 passes it, while a sphere of radius 1
  // reaches out to x = 1.
  EXPECT_EQ(physics.Raycast({0, 0, 0}, {0, 0, 1})->collider->gameObject().Name(), "wall");
  EXPECT_EQ(physics.SphereCast({0, 0, 0}, 1, {0, 0, 1})->collider->gameObject().Name(), "post");
}

// Overlaps -----------------------------------------------------------------------------------------

TEST_F(PhysicsTest, OverlapSphereReturnsEachColliderOnce) {
  auto& mesh = Make("mesh", {0, 0, 0}).AddComponent<MeshCollider>();
  // Four triangles of one mesh inside the sphere.
  mesh.SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 0, 0}}, {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4});
  Rigidbody& body = Crate("body", {0, 0.5f, 0});
  body.useGravity = false;
  // Becomes a second shape of the same body. Both shapes lie in the sphere, and each must be
  // reported as its own collider, not once for the body.
  auto& second = Make("second", {0.3f, 0, 0}, &body.transform()).AddComponent<SphereCollider>();
  second.radius = 0.3f;
  BoxCollider& far = Box("far", {5, 0, 0});

  auto found = physics.OverlapSphere({0, 0, 0}, 2);
  // The mesh, the body's box and the child sphere. The far box starts at x = 4.5, outside the
  // radius of 2.
  EXPECT_EQ(found.size(), 3u);
  EXPECT_EQ(std::count(found.begin(), found.end(), &mesh), 1);
  EXPECT_EQ(std::count(found.begin(), found.end(), &second), 1);
  EXPECT_EQ(std::count(found.begin(), found.end(), &far), 0);
  EXPECT_TRUE(physics.CheckSphere({5, 0, 0}, 0.1f));
  EXPECT_FALSE(physics.CheckSphere({5, 2, 0}, 0.1f));
  EXPECT_EQ(physics.OverlapCapsule({5, -3, 0}, {5, 3, 0}, 0.1f).size(), 1u);
  // The capsule reaches x = 3.1 at most, short of the box's side at 4.5.
  EXPECT_TRUE(physics.OverlapCapsule({3, -3, 0}, {3, 3, 0}, 0.1f).empty());
}

// Touching counts as overlap, so a point exactly on a face matches. Bullet gives shapes a
// collision margin, 0.04 by default; the misses only 0.01 away show that this margin must not
// count as part of the collider. A mesh is a surface with no inside, so only points on it match.
TEST_F(PhysicsTest, ASphereOfRadiusZeroOverlapsWhatTouchesItsPoint) {
  BoxCollider& box = Box("box", {0, 0, 0});
  auto& mesh = Make("mesh", {0, 0, 10}).AddComponent<MeshCollider>();
  mesh.SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3});
  struct Case {
    Vector3 point;
    Collider* expected;
  } cases[] = {
      {{0, 0, 0}, &box},       // inside
      {{0.5f, 0.2f, 0}, &box},  // on a face
      {{0.51f, 0, 0}, nullptr},
      {{0.3f, 0, 10.2f}, &mesh},  // on the mesh's surface
      {{0.3f, 0.01f, 10.2f}, nullptr},
  };
  for (const Case& c : cases) {
    // Comparing whole lists also catches a collider reported twice or an extra one.
    const auto found = physics.OverlapSphere(c.point, 0);
    EXPECT_EQ(found, c.expected ? std::vector<Collider*>{c.expected} : std::vector<Collider*>{})
        << c.point.x << " " << c.point.y << " " << c.point.z;
  }
  EXPECT_TRUE(physics.CheckSphere({0, 0.5f, 0}, 0));
  // A box covers this point, so the empty result comes from the NaN radius alone.
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, std::nanf("")).empty());
}

TEST_F(PhysicsTest, OverlapsFollowMaskAndTriggerRule) {
  BoxCollider& trigger = Box("trigger", {0, 0, 0});
  trigger.isTrigger = true;
  BoxCollider& solid = Box("solid", {0.5f, 0, 0});
  solid.gameObject().SetLayer(9);
  // Only the number is checked here, since the order of overlap results is not promised. The next
  // checks leave one collider each and can compare lists.
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 1).size(), 2u);
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 1, Layers::kAll, QueryTriggers::Ignore),
            (std::vector<Collider*>{&solid}));
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 1, ~Layers::Bit(9)), (std::vector<Collider*>{&trigger}));
  // The mask drops the solid box and the trigger rule drops the other, so nothing is left.
  EXPECT_FALSE(physics.CheckSphere({0, 0, 0}, 1, ~Layers::Bit(9), QueryTriggers::Ignore));
}

// Shapes and transforms ----------------------------------------------------------------------------

TEST_F(PhysicsTest, ReplacedMeshAnswersRaysAgainstTheNewShape) {
  auto& mesh = Make("mesh", {0, 0, 10}).AddComponent<MeshCollider>();
  SetQuad(mesh, 0);
  EXPECT_NEAR(physics.Raycast({0, 0, 0}, {0, 0, 1})->distance, 10, kEps);
  // The query above has already made the simulation take the first quad in, so this one must
  // replace a shape in use: 10 + 3 = 13.
  SetQuad(mesh, 3);
  EXPECT_NEAR(physics.Raycast({0, 0, 0}, {0, 0, 1})->distance, 13, kEps);
  // Moved aside: the old place is empty.
  mesh.SetMesh({{5, -1, 0}, {7, -1, 0}, {7, 1, 0}}, {0, 1, 2});
  // The triangle starts at x = 5, so a hit at x = 0 could come only from an old shape.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
}

TEST_F(PhysicsTest, BadMeshIsLoggedAndLeftEmpty) {
  LogCapture log;
  auto& mesh = Make("mesh", {0, 0, 10}).AddComponent<MeshCollider>();
  // Index 5 points past the three vertices; the next call gives two indices, which make no whole
  // triangle. Each must log one error and leave the mesh without triangles.
  mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 5});
  mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1});
  EXPECT_EQ(log.Count(LogLevel::Error, "MeshCollider"), 2);
  EXPECT_TRUE(mesh.Indices().empty());
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
  // The empty mesh stays on its object, so syncing again must cope with a collider that has no
  // shape to offer.
  physics.SyncTransforms();
}

TEST_F(PhysicsTest, ScaleAndFieldChangesReshapeColliders) {
  BoxCollider& box = Box("box", {0, 0, 10});
  EXPECT_NEAR(physics.Raycast({0, 0, 0}, {0, 0, 1})->distance, 9.5f, kEps);
  // Depth 1 times scale 4 gives a half depth of 2, so the face is at 10 - 2 = 8.
  box.transform().SetLocalScale({1, 1, 4});
  EXPECT_NEAR(physics.Raycast({0, 0, 0}, {0, 0, 1})->distance, 8.0f, kEps);
  // Size and scale multiply: 2 * 4 = 8, half of it 4, and the face moves to 10 - 4 = 6.
  box.size = {1, 1, 2};
  EXPECT_NEAR(physics.Raycast({0, 0, 0}, {0, 0, 1})->distance, 6.0f, kEps);
  // Scale from a parent applies too.
  GameObject& parent = Make("parent", {0, 0, 0});
  box.transform().SetParent(&parent.transform());
  // Halving z in the parent shrinks the depth from 8 to 4 and also pulls the centre from 10 to 5.
  parent.transform().SetLocalScale({1, 1, 0.5f});
  // No query or step comes between the change and this call, so the bounds must be brought up to
  // date by the call itself.
  const Bounds bounds = box.GetBounds();
  EXPECT_NEAR(bounds.size.z, 4.0f, 0.05f);
  EXPECT_NEAR(bounds.center.z, 5.0f, 0.05f);
}

TEST_F(PhysicsTest, MovedTransformsMoveCollidersBeforeTheNextQuery) {
  BoxCollider& box = Box("box", {0, 0, 10});
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
  box.transform().SetPosition({3, 0, 10});
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
  EXPECT_TRUE(physics.Raycast({3, 0, 0}, {0, 0, 1}).has_value());
  box.SetEnabled(false);
  EXPECT_FALSE(physics.Raycast({3, 0, 0}, {0, 0, 1}).has_value());
  // Enabled again first, so that the last check depends on the inactive object alone.
  box.SetEnabled(true);
  box.gameObject().SetActive(false);
  EXPECT_FALSE(physics.Raycast({3, 0, 0}, {0, 0, 1}).has_value());
}

TEST_F(PhysicsTest, FallingBodyMovesItsTransformAndRestsOnTheGround) {
  Ground();
  Rigidbody& crate = Crate("crate", {0, 5, 0});
  world.StepSeconds(0.5f);
  const float y = crate.transform().Position().y;
  // Free fall for half a second covers 0.5 * 9.81 * 0.25, about 1.23, and 0.3 is left for the way
  // steps add up: y must be below about 4.07.
  EXPECT_LT(y, 5 - 0.5f * 9.81f * 0.25f + 0.3f);
  // Gravity alone gives about -4.9 after half a second.
  EXPECT_LT(crate.Velocity().y, -3);
  world.StepSeconds(3);
  EXPECT_NEAR(crate.transform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(Magnitude(crate.Velocity()), 0, 0.05f);
  // A ray sees the body where the simulation left it.
  auto hit = physics.Raycast({0, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody.Get(), &crate);
  EXPECT_NEAR(hit->point.y, 1.0f, 0.06f);
}

TEST_F(PhysicsTest, ChildCollidersFormOneBody) {
  Ground();
  GameObject& root = Make("root", {0, 3, 0});
  // The body comes before the colliders and its own object has none, so children added later must
  // join it.
  Rigidbody& body = root.AddComponent<Rigidbody>();
  GameObject& left = Make("left", {-1, 3, 0}, &root.transform());
  left.AddComponent<BoxCollider>();
  GameObject& right = Make("right", {1, 3, 0}, &root.transform());
  right.AddComponent<SphereCollider>();
  auto hit = physics.Raycast({1, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.Get(), right.GetComponent<SphereCollider>());
  EXPECT_EQ(hit->rigidbody.Get(), &body);
  // For a collider that belongs to a body, the hit's transform is the body's, while the collider
  // field still names the exact child.
  EXPECT_EQ(hit->transform.Get(), &root.transform());
  EXPECT_EQ(left.GetComponent<BoxCollider>()->AttachedRigidbody(), &body);
  world.StepSeconds(3);
  // Both parts came down together and the body rests on both.
  EXPECT_NEAR(left.transform().Position().y, 0.5f, 0.06f);
  // Sphere radius and half box are both 0.5, so the body rests level. Tipping over would shift the
  // root's x, checked next.
  EXPECT_NEAR(right.transform().Position().y, 0.5f, 0.06f);
  EXPECT_NEAR(root.transform().Position().x, 0, 0.05f);
}

TEST_F(PhysicsTest, RemovingTheRigidbodyLeavesStaticColliders) {
  Rigidbody& crate = Crate("crate", {0, 5, 0});
  // Taken beforehand, because the component is gone after the destroy while its object and
  // transform remain.
  Transform& t = crate.transform();
  world.Destroy(crate);
  // A body still being simulated would fall almost five metres in this time.
  world.StepSeconds(1);
  EXPECT_NEAR(t.Position().y, 5, kEps);
  EXPECT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}).has_value());
}

// Layers -------------------------------------------------------------------------------------------

TEST(LayerCollisionMatrixTest, ReadsIgnoredPairsAndLogsBadOnes) {
  LogCapture log;
  // Two good pairs and three bad entries: an unknown layer name, an array of one number and a bare
  // string. A bad entry costs one error and must not stop the others from being read.
  const auto table = nlohmann::json::parse(R"({"collisions": {"ignore": [
      ["Player", "Item"], ["Water", "Water"], ["Player", "Nowhere"], [3], "Item"]}})");
  const LayerCollisionMatrix matrix = LayerCollisionMatrix::FromJson(table);
  // Player is layer 8, Item 11 and Water 4. A pair counts in both orders, and pairs not listed
  // collide.
  EXPECT_FALSE(matrix.Collides(8, 11));
  EXPECT_FALSE(matrix.Collides(11, 8));
  EXPECT_FALSE(matrix.Collides(4, 4));
  EXPECT_TRUE(matrix.Collides(8, 8));
  EXPECT_TRUE(matrix.Collides(0, 11));
  EXPECT_EQ(log.Count(LogLevel::Error, "collision pair"), 3);
  // A table without the collisions entry ignores nothing.
  EXPECT_TRUE(LayerCollisionMatrix::FromJson(nlohmann::json::object()).Collides(8, 11));
  EXPECT_TRUE(LayerCollisionMatrix::FromContent().Collides(8, 11));
}

TEST_F(PhysicsTest, IgnoredLayersAndPairsPassThrough) {
  Ground();
  // The crates stand three metres apart so that they can't touch one another, and the third is the
  // control that must land.
  Rigidbody& ignoredByLayer = Crate("by layer", {-3, 2, 0});
  ignoredByLayer.gameObject().SetLayer(15);
  Rigidbody& ignoredByPair = Crate("by pair", {0, 2, 0});
  Rigidbody& blocked = Crate("blocked", {3, 2, 0});
  physics.IgnoreLayerCollision(0, 15);
  // The pair was set as (0, 15) and is asked the other way round, as order must not matter.
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(15, 0));
  physics.IgnoreCollision(*ignoredByPair.GetComponent<BoxCollider>(), *world.Find("ground")->GetComponent<BoxCollider>());
  world.StepSeconds(1.5f);
  // Below -1 the centre has passed the ground's underside, so the crate really fell through.
  EXPECT_LT(ignoredByLayer.transform().Position().y, -1);
  EXPECT_LT(ignoredByPair.transform().Position().y, -1);
  EXPECT_NEAR(blocked.transform().Position().y, 0.5f, 0.05f);
}

// Contacts -----------------------------------------------------------------------------------------

struct ContactLog : Behaviour {
  // Entries join the kind and the other object's name, such as "enter:ground" or "trigger
  // enter:runner", in the order the callbacks arrive.
  std::vector<std::string> events;
  bool destroyOtherOnEnter = false;
  void Note(const std::string& what, Collider& other) { events.push_back(what + ":" + other.gameObject().Name()); }
  void OnCollisionEnter(const Collision& c) override {
    Note("enter", *c.collider);
    // Copied, so a test can read contacts, normals and impulse after the step has ended.
    lastEnter = c;
    // Destroys the other object in the middle of delivery, while the trigger callback below uses
    // the world's ordinary Destroy, so both ways are exercised.
    if (destroyOtherOnEnter) GetWorld().DestroyImmediate(c.collider->gameObject());
  }
  void OnCollisionStay(const Collision& c) override { Note("stay", *c.collider); }
  void OnCollisionExit(const Collision& c) override { Note("exit", *c.collider); }
  void OnTriggerEnter(Collider& other) override {
    Note("trigger enter", other);
    if (destroyOtherOnEnter) Destroy(other.gameObject());
  }
  void OnTriggerStay(Collider& other) override { Note("trigger stay", other); }
  void OnTriggerExit(Collider& other) override { Note("trigger exit", other); }
  // Compares whole entries, so "enter:runner" does not count "trigger enter:runner".
  int Count(const std::string& what) const { return static_cast<int>(std::count(events.begin(), events.end(), what)); }
  Collision lastEnter;
};

TEST_F(PhysicsTest, CollisionEnterStayAndExitReachBothSides) {
  GameObject& ground = Ground();
  auto& groundLog = ground.AddComponent<ContactLog>();
  // Starts half a metre above its resting height and lands after about 0.32 seconds, leaving most
  // of the second for stay callbacks.
  Rigidbody& crate = Crate("crate", {0, 1, 0});
  auto& crateLog = crate.gameObject().AddComponent<ContactLog>();
  world.StepSeconds(1);
  EXPECT_EQ(crateLog.Count("enter:ground"), 1);
  EXPECT_GT(crateLog.Count("stay:ground"), 5);
  EXPECT_EQ(groundLog.Count("enter:crate"), 1);
  EXPECT_EQ(groundLog.Count("exit:crate"), 0);
  EXPECT_GT(crateLog.lastEnter.contacts.size(), 0u);
  // The normal points towards the object that receives the callback: up for the crate, down for
  // the ground. The two sides therefore get mirrored data, not one shared record.
  EXPECT_NEAR(crateLog.lastEnter.contacts[0].normal.y, 1, 0.05f);
  EXPECT_NEAR(groundLog.lastEnter.contacts[0].normal.y, -1, 0.05f);
  EXPECT_GT(crateLog.lastEnter.impulse.y, 0);
  EXPECT_EQ(crateLog.lastEnter.thisCollider.Get(), crate.GetComponent<BoxCollider>());
  EXPECT_EQ(groundLog.lastEnter.rigidbody.Get(), &crate);

  // Lifts the crate out of contact by moving its transform. Both sides must then hear of the exit,
  // once.
  crate.transform().SetPosition({0, 5, 0});
  crate.SetVelocity({0, 0, 0});
  world.StepFrames(3, 0.02f);
  EXPECT_EQ(crateLog.Count("exit:ground"), 1);
  EXPECT_EQ(groundLog.Count("exit:crate"), 1);
}

// A contact on a child collider goes both to the collider's own object and to the object with the
// body, once each.
TEST_F(PhysicsTest, ContactsReachTheRigidbodyObjectFromChildColliders) {
  Ground();
  GameObject& root = Make("root", {0, 1, 0});
  root.AddComponent<Rigidbody>();
  auto& rootLog = root.AddComponent<ContactLog>();
  GameObject& part = Make("part", {0, 1, 0}, &root.transform());
  part.AddComponent<BoxCollider>();
  auto& partLog = part.AddComponent<ContactLog>();
  world.StepSeconds(1);
  EXPECT_EQ(rootLog.Count("enter:ground"), 1);
  EXPECT_EQ(partLog.Count("enter:ground"), 1);
}

TEST_F(PhysicsTest, TriggerEnterStayExitOnBothObjects) {
  BoxCollider& zone = Box("zone", {0, 0, 0}, {2, 2, 2});
  zone.isTrigger = true;
  auto& zoneLog = zone.gameObject().AddComponent<ContactLog>();
  Rigidbody& runner = Crate("runner", {-5, 0, 0});
  runner.useGravity = false;
  auto& runnerLog = runner.gameObject().AddComponent<ContactLog>();
  // The boxes overlap while the runner's x is between -1.5 and 1.5. At speed 5 that lasts 0.6
  // seconds, starting after 0.7, and 2.4 seconds carry it to about x = 7, well past the exit.
  runner.SetVelocity({5, 0, 0});
  world.StepSeconds(2.4f);
  EXPECT_GT(runner.transform().Position().x, 5);  // passed through
  EXPECT_EQ(zoneLog.Count("trigger enter:runner"), 1);
  EXPECT_GT(zoneLog.Count("trigger stay:runner"), 5);
  EXPECT_EQ(zoneLog.Count("trigger exit:runner"), 1);
  EXPECT_EQ(runnerLog.Count("trigger enter:zone"), 1);
  EXPECT_EQ(runnerLog.Count("trigger exit:zone"), 1);
  // A trigger must produce trigger callbacks only, with no collision entry beside them.
  EXPECT_EQ(zoneLog.Count("enter:runner"), 0);
}

TEST_F(PhysicsTest, DestroyingInsideCallbacksIsSafe) {
  BoxCollider& zone = Box("zone", {0, 0, 0}, {2, 2, 2});
  zone.isTrigger = true;
  zone.gameObject().AddComponent<ContactLog>().destroyOtherOnEnter = true;
  // All three start inside the zone and overlap their neighbours, so several pairs are waiting for
  // delivery when the first victim is destroyed.
  for (int i = 0; i < 3; ++i) Crate("victim", {0, 0.5f * i, 0}).useGravity = false;
  GameObject& ground = Ground();
  ground.AddComponent<ContactLog>().destroyOtherOnEnter = true;
  Crate("faller", {5, 1, 0});
  world.StepSeconds(1);
  EXPECT_EQ(world.Find("victim"), nullptr);
  EXPECT_EQ(world.Find("faller"), nullptr);
  // The sphere's lowest point is at 0.1, above the ground, and the zone is a trigger, so only a
  // victim's leftover shape could be found.
  EXPECT_FALSE(physics.CheckSphere({0, 0.6f, 0}, 0.5f, Layers::kAll, QueryTriggers::Ignore));
}

// Forces and moves ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDefined) {
  struct Case {
    ForceMode mode;
    Vector3 expected;  // after one step, for a push of 10 on a body of 2 kg
  };
  // Force and Impulse divide by the mass, Force and Acceleration multiply by the step. For push
  // 10, mass 2 and step 0.02 this gives 0.1, 0.2, 5 and 10.
  const std::vector<Case> cases = {
      {ForceMode::Force, {10 / 2.0f * 0.02f, 0, 0}},
      {ForceMode::Acceleration, {10 * 0.02f, 0, 0}},
      {ForceMode::Impulse, {5, 0, 0}},
      {ForceMode::VelocityChange, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    Rigidbody& body = Crate("body", {0, 0, 0});
    body.mass = 2;
    body.useGravity = false;
    body.angularDrag = 0;
    // Takes the new mass and gravity setting into the simulation before the push is applied.
    physics.SyncTransforms();
    body.AddForce({10, 0, 0}, c.mode);
    world.Step(0.02f);
    EXPECT_NEAR(body.Velocity().x, c.expected.x, 1e-3f) << static_cast<int>(c.mode);
    world.DestroyImmediate(body.gameObject());
  }
}

TEST_F(PhysicsTest, ConstraintsAndGravitySwitch) {
  Rigidbody& body = Crate("body", {0, 0, 0});
  body.constraints = kFreezePositionY | kFreezeRotation;
  // Applied one metre beside the centre, so without the frozen rotation this push would also spin
  // the body about y.
  body.AddForceAtPosition({0, 0, 10}, {1, 0, 0}, ForceMode::Impulse);
  world.StepSeconds(0.5f);
  EXPECT_NEAR(body.transform().Position().y, 0, kEps);
  EXPECT_GT(body.transform().Position().z, 1);
  EXPECT_NEAR(Magnitude(body.AngularVelocity()), 0, kEps);
  Rigidbody& floating = Crate("floating", {10, 0, 0});
  floating.useGravity = false;
  world.StepSeconds(0.5f);
  EXPECT_NEAR(floating.transform().Position().y, 0, kEps);
}

TEST_F(PhysicsTest, ExplosionPushesAwayWeakerWithDistanceAndNotBeyondRadius) {
  Rigidbody& near = Crate("near", {2, 0, 0});
  Rigidbody& far = Crate("far", {0, 0, -6});
  Rigidbody& outside = Crate("outside", {0, 11, 0});
  for (Rigidbody* body : {&near, &far, &outside}) {
    body->useGravity = false;
    // The push falls off in a straight line with the distance of the body's centre: 1 - 2 / 10
    // leaves 80, 1 - 6 / 10 leaves 40, and at 11 nothing remains. Velocities can be read at once,
    // without a step, and equal the impulse because the default mass is 1.
    body->AddExplosionForce(100, {0, 0, 0}, 10, 0, ForceMode::Impulse);
  }
  EXPECT_NEAR(near.Velocity().x, 100 * (1 - 0.2f), 0.01f);
  EXPECT_NEAR(far.Velocity().z, -100 * (1 - 0.6f), 0.01f);
  EXPECT_NEAR(Magnitude(outside.Velocity()), 0, kEps);
  // The upwards modifier tilts the push up.
  Rigidbody& lifted = Crate("lifted", {5, 0, 0});
  lifted.AddExplosionForce(10, {0, 0, 0}, 10, 5, ForceMode::VelocityChange);
  EXPECT_GT(lifted.Velocity().y, 0);
  EXPECT_GT(lifted.Velocity().x, 0);
}

TEST_F(PhysicsTest, KinematicMovePositionPushesDynamicBodies) {
  Ground();
  Rigidbody& pusher = Crate("pusher", {-2, 0.5f, 0});
  pusher.isKinematic = true;
  Rigidbody& crate = Crate("crate", {0, 0.5f, 0});
  // A hundred moves of 0.02 carry the pusher from -2 to 0. It meets the crate when its centre
  // reaches -1, so the crate is pushed for the last metre and ends near x = 1.
  for (int i = 0; i < 100; ++i) {
    pusher.MovePosition(pusher.Position() + Vector3(0.02f, 0, 0));
    world.Step(0.02f);
  }
  EXPECT_NEAR(pusher.transform().Position().x, 0, 0.01f);
  // A kinematic body is not pulled by gravity or pushed back by the crate, so its height stays
  // exact.
  EXPECT_NEAR(pusher.transform().Position().y, 0.5f, kEps);
  EXPECT_GT(crate.transform().Position().x, 0.9f);
}

// Registration -------------------------------------------------------------------------------------

TEST_F(PhysicsTest, RegisteredComponentsComeFromTheirNames) {
  // Fills the shared registry, which the lookups by name below depend on.
  RegisterPhysicsTypes(TypeRegistry::Instance());
  GameObject& o = Make("made", {0, 0, 10});
  auto* box = dynamic_cast<BoxCollider*>(o.AddComponent("BoxCollider"));
  ASSERT_NE(box, nullptr);
  EXPECT_NE(dynamic_cast<Rigidbody*>(o.AddComponent("Rigidbody")), nullptr);
  const TypeInfo* info = TypeRegistry::Instance().Find("CapsuleCollider");
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->FindField("direction"), nullptr);
  // A field common to all colliders must be found through the concrete type's entry too.
  EXPECT_NE(info->FindField("isTrigger"), nullptr);
  // Joints take the shared joint fields over.
  const TypeInfo* hinge = TypeRegistry::Instance().Find("HingeJoint");
  ASSERT_NE(hinge, nullptr);
  EXPECT_NE(hinge->FindField("connectedBody"), nullptr);
  EXPECT_NE(hinge->FindField("maxAngle"), nullptr);
  EXPECT_NE(TypeRegistry::Instance().Find("WheelCollider"), nullptr);
  box->size = {2, 2, 2};
  // The copy must carry the value set on this instance, 2, and not the default size of 1.
  GameObject& copy = world.Instantiate(o, {0, 0, 20}, Identity());
  EXPECT_EQ(copy.GetComponent<BoxCollider>()->size, Vector3(2));
}

}  // namespace
}  // namespace platform
