/*
 * Checks the triangles taken from physics colliders in two ways: directly, against the bounds the
 * physics reports, and through a baked surface, by probing for ground and paths. One table of
 * shapes, transforms and expected tops drives both checks, so a new row is covered by each. The
 * remaining tests cover what must be absent from the bake: colliders that are filtered out, and
 * walls taken away later. A change made after Bake() needs a Build() before it is probed.
 */
#include "platform/nav/collider_geometry_source.h"

#include <functional>
#include <limits>

#include "platform/nav/nav_test_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace platform {
namespace {

using AddCollider = std::function<void(GameObject&)>;

// Returns a function that adds the collider later, to whichever object it is given. It captures by
// value because the table keeps it long after the arguments are gone.
AddCollider Box(Vector3 size, Vector3 center = Vector3(0)) {
  return [=](GameObject& o) {
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.center = center;
  };
}

AddCollider Sphere(float radius, Vector3 center = Vector3(0)) {
  return [=](GameObject& o) {
    auto& sphere = o.AddComponent<SphereCollider>();
    sphere.radius = radius;
    sphere.center = center;
  };
}

// The direction is the axis of the capsule's length: 0 for x, 1 for y, 2 for z.
AddCollider Capsule(float radius, float height, int direction) {
  return [=](GameObject& o) {
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.radius = radius;
    capsule.height = height;
    capsule.direction = direction;
  };
}

// A box as a triangle mesh, wound the game's way or inside out.
AddCollider BoxMesh(Vector3 size, bool convex, bool insideOut = false) {
  return [=](GameObject& o) {
    NavTestSource boxes;
    const NavTestSource::Piece& box = boxes.AddBox(Vector3(0), size);
    // A copy, because the winding may be flipped below and the piece is only readable here.
    std::vector<std::uint32_t> indices(box.indices.begin(), box.indices.end());
    if (insideOut) {
      // Swapping two corners of a triangle reverses its winding and so the side it faces.
      for (std::size_t i = 0; i < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
    }
    auto& mesh = o.AddComponent<MeshCollider>();
    mesh.convex = convex;
    mesh.SetMesh(box.vertices, std::move(indices));
  };
}

// One shape with its transform and the walk expected on it. `top` and `span` are in world axes and
// already include rotation and scale; the tests add them to the object's position as they are.
struct ColliderCase {
  const char* name;
  AddCollider add;
  Vector3 euler{0};
  Vector3 scale{1};
  Vector3 top{0};   // the middle of the walkable top, from the object's position
  Vector3 span{0};  // from the middle to either end of a walk across the top
};

const ColliderCase kColliders[] = {
    {"box", Box({8, 1, 8}), {}, Vector3(1), {0, 0.5f, 0}, {3, 0, 0}},
    {"box on its side, turned", Box({1, 8, 8}), {0, 30, 90}, Vector3(1), {0, 0.5f, 0}, {2, 0, 2}},
    {"box scaled, centre off", Box({2, 1, 2}, {0, 0.5f, 0}), {}, {4, 0.5f, 3}, {0, 0.5f, 0}, {0, 0, 2}},
    {"sphere", Sphere(3), {}, Vector3(1), {0, 3, 0}, {1, 0, 0}},
    {"sphere turned, centre off", Sphere(3, {0, 1, 0}), {90, 0, 0}, Vector3(1), {0, 3, 1}, {1, 0, 0}},
    {"sphere under a non-uniform scale", Sphere(1, {0, 0.5f, 0}), {}, {1, 3, 0.5f}, {0, 4.5f, 0}, {0, 0, 1}},
    {"capsule along y", Capsule(2.5f, 6, 1), {}, Vector3(1), {0, 3, 0}, {1, 0, 0}},
    {"capsule along x", Capsule(1.5f, 8, 0), {}, Vector3(1), {0, 1.5f, 0}, {2.5f, 0, 0}},
    {"capsule along z, turned", Capsule(1.5f, 8, 2), {0, 90, 0}, Vector3(1), {0, 1.5f, 0}, {2.5f, 0, 0}},
    {"capsule along y, laid down and scaled", Capsule(1, 5, 1), {0, 0, 90}, {1.5f, 1.6f, 1.5f}, {0, 1.5f, 0},
     {2.5f, 0, 0}},
    {"mesh", BoxMesh({8, 1, 8}, false), {}, Vector3(1), {0, 0.5f, 0}, {3, 0, 0}},
    {"mesh turned and scaled", BoxMesh({2, 1, 2}, false), {0, 45, 0}, {4, 0.5f, 4}, {0, 0.25f, 0}, {2, 0, 2}},
    {"mesh mirrored", BoxMesh({8, 1, 8}, false), {}, {-1, 1, 1}, {0, 0.5f, 0}, {3, 0, 0}},
    {"convex mesh wound inside out", BoxMesh({8, 1, 8}, true, true), {}, Vector3(1), {0, 0.5f, 0}, {3, 0, 0}},
    {"convex mesh upside down and scaled", BoxMesh({4, 1, 4}, true), {180, 0, 0}, {2, 1, 2}, {0, 0.5f, 0},
     {3, 0, 0}},
};

class ColliderGeometryTest : public NavTest {
 protected:
  // Each case at its own place, far enough from the others that their meshes never join.
  GameObject& Place(const ColliderCase& c, Vector3 at) {
    GameObject& o = world.CreateGameObject(c.name);
    o.transform().SetPosition(at);
    o.transform().SetRotation(Euler(c.euler));
    o.transform().SetLocalScale(c.scale);
    c.add(o);
    return o;
  }
  // Four places to a row, 30 units apart, all at height 2: slot 5 is at (30, 2, 30).
  static Vector3 Slot(int i) { return {30.0f * static_cast<float>(i % 4), 2, 30.0f * static_cast<float>(i / 4)}; }

  ColliderGeometrySource colliders{world};
};

TEST_F(ColliderGeometryTest, EveryShapeFacesOutwardAndFillsThePhysicsBounds) {
  for (const ColliderCase& c : kColliders) {
    SCOPED_TRACE(c.name);
    GameObject& o = Place(c, Vector3(5, 1, -3));
    const Bounds physics = o.GetComponent<Collider>()->GetBounds();
    int seen = 0;
    colliders.ForEachGeometry([&](const NavGeometry& g) {
      // The source visits the whole world; only the object under test counts.
      if (g.owner != &o.transform()) return;
      ++seen;
      // Starting from the opposite extremes lets the first vertex set both corners.
      Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
      for (Vector3 v : g.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
      // Within the tessellation's flats and the margin the physics keeps around a hull.
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(lo[axis], physics.Min()[axis], 0.1f) << "axis " << axis;
        EXPECT_NEAR(hi[axis], physics.Max()[axis], 0.1f) << "axis " << axis;
      }
      int inward = 0;
      for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const Vector3 a = g.vertices[g.indices[i]], b = g.vertices[g.indices[i + 1]], d = g.vertices[g.indices[i + 2]];
        // The cross product is the triangle's normal by its winding, and the other vector runs
        // from the middle of the shape to the triangle. Each shape in the table is convex, so an
        // outward face gives a positive product. A triangle without area gives 0 and counts as a
        // failure too.
        if (glm::dot(glm::cross(b - a, d - a), (a + b + d) / 3.0f - physics.center) <= 0) ++inward;
      }
      EXPECT_EQ(inward, 0);
    });
    // Without this count, a collider that was never visited would pass unnoticed, because the
    // checks above run inside the callback.
    EXPECT_EQ(seen, 1);
    // The next case goes to the same spot, so this one is removed at once.
    world.DestroyImmediate(o);
  }
}

TEST_F(ColliderGeometryTest, EveryColliderGivesAWalkableTop) {
  // All cases stand in the world together and share a single bake.
  for (int i = 0; i < static_cast<int>(std::size(kColliders)); ++i) Place(kColliders[i], Slot(i));
  Bake();
  for (int i = 0; i < static_cast<int>(std::size(kColliders)); ++i) {
    const ColliderCase& c = kColliders[i];
    SCOPED_TRACE(c.name);
    const Vector3 top = Slot(i) + c.top;
    const std::optional<Vector3> ground = Ground(top + Vector3(0, 0.5f, 0), 0.2f);
    ASSERT_TRUE(ground.has_value());
    // A round top is baked as flat polygons at the height of its walkable rim, below the peak.
    EXPECT_NEAR(ground->y, top.y, 0.6f);
    EXPECT_TRUE(Ground(top - c.span, 0.2f) && Ground(top + c.span, 0.2f)) << "both ends of the walk are on the top";
    // Ground at both ends could still be two separate islands; a complete path shows that the top
    // is one connected piece.
    EXPECT_EQ(PathStatus(top - c.span, top + c.span), NavPathStatus::Complete);
    NavAgent& agent = Agent(top);
    EXPECT_TRUE(agent.Warp(top));
    EXPECT_TRUE(agent.IsOnNavMesh());
  }
}

// A name and a change to make to an object. The next test uses it to set up colliders that must
// not be baked, the last one to take away a wall.
struct ExcludedCase {
  const char* name;
  std::function<void(GameObject&)> make;
};

TEST_F(ColliderGeometryTest, OtherLayersTriggersAndInactiveCollidersAddNothing) {
  constexpr int kOtherLayer = 5;
  const AddCollider box = Box({8, 1, 8});
  const ExcludedCase cases[] = {
      {"other layer", [&](GameObject& o) { box(o); o.SetLayer(kOtherLayer); }},
      {"trigger", [&](GameObject& o) { box(o); o.GetComponent<Collider>()->isTrigger = true; }},
      {"inactive object", [&](GameObject& o) { box(o); o.SetActive(false); }},
      {"inactive parent",
       [&](GameObject& o) {
         // The object itself stays active, so only its parent can keep the box out of the bake.
         box(o);
         GameObject& parent = world.CreateGameObject("parent");
         o.transform().SetParent(&parent.transform());
         parent.SetActive(false);
       }},
      {"disabled collider", [&](GameObject& o) { box(o); o.GetComponent<Collider>()->SetEnabled(false); }},
      {"a body and an agent, no collider",
       [](GameObject& o) {
         o.AddComponent<Rigidbody>().isKinematic = true;
         o.AddComponent<NavAgent>();
       }},
  };
  // The control: an ordinary box at the origin that must be baked. Without it, a bake that
  // produced nothing at all would pass the checks below.
  GameObject& solid = world.CreateGameObject("solid");
  box(solid);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    GameObject& o = world.CreateGameObject(cases[i].name);
    o.transform().SetPosition(Slot(i + 1));
    cases[i].make(o);
  }
  NavSurface& surface = Bake();
  // Clears only the other layer's bit and leaves the rest. The surface has been baked once by now,
  // so it is built again to apply the mask.
  surface.LayerMask = ~Layers::Bit(kOtherLayer);
  surface.Build();
  EXPECT_TRUE(Ground({0, 1, 0}, 0.2f));
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    // The probe has the same height above these boxes as above the solid one, half a unit over the
    // top face, so a miss means that the box was left out.
    EXPECT_FALSE(Ground(Slot(i + 1) + Vector3(0, 1, 0), 0.2f)) << cases[i].name;
  }
}

TEST_F(ColliderGeometryTest, EveryWayOfRemovingAWallOpensTheWayAtBuild) {
  const ExcludedCase removals[] = {
      {"destroyed", [this](GameObject& o) { world.Destroy(o); }},
      {"collider disabled", [](GameObject& o) { o.GetComponent<Collider>()->SetEnabled(false); }},
      {"object deactivated", [](GameObject& o) { o.SetActive(false); }},
      {"moved away", [](GameObject& o) { o.transform().Translate({0, 0, 100}, Space::World); }},
  };
  const int count = static_cast<int>(std::size(removals));
  std::vector<GameObject*> walls;
  for (int i = 0; i < count; ++i) {
    GameObject& floor = world.CreateGameObject("floor");
    // The floor is 1 thick and centred half a unit below the slot, so its top is at the slot's
    // height. The wall, 3 high and centred 1.5 above, stands right on it and is as wide as the
    // floor, which leaves no way round.
    floor.transform().SetPosition(Slot(i) - Vector3(0, 0.5f, 0));
    Box({20, 1, 20})(floor);
    GameObject& wall = world.CreateGameObject("wall");
    wall.transform().SetPosition(Slot(i) + Vector3(0, 1.5f, 0));
    Box({20, 3, 0.5f})(wall);
    walls.push_back(&wall);
  }
  // From 5 units on one side of the wall to 5 on the other, both well inside the floor's 10.
  const auto across = [&](int i) { return PathStatus(Slot(i) - Vector3(0, 0, 5), Slot(i) + Vector3(0, 0, 5)); };
  NavSurface& surface = Bake();
  // Shows that each wall really blocks the way at first, so a complete path later is due to its
  // removal.
  for (int i = 0; i < count; ++i) ASSERT_EQ(across(i), NavPathStatus::Partial) << removals[i].name;

  for (int i = 0; i < count; ++i) removals[i].make(*walls[static_cast<std::size_t>(i)]);
  // The step lies between the removals and the build, so that a removal which takes effect with
  // the frame is done before the geometry is collected again.
  world.Step(kFrame);
  surface.Build();
  for (int i = 0; i < count; ++i) EXPECT_EQ(across(i), NavPathStatus::Complete) << removals[i].name;
}

}  // namespace
}  // namespace platform
