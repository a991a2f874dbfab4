/*
 * Checks LOD selection by what reaches the renderer's backend. Each case moves or scales a group
 * in front of the fixture's camera, then either steps the world and reads the opaque draws of the
 * first view, or asks LevelFor directly.
 */
#include "platform/render/lod_group.h"

#include <gtest/gtest.h>

#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/null_backend.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer.h"

namespace platform {
namespace {

// The world is declared first because the renderer and camera references are initialised from it,
// in member order.
struct LodTest : ::testing::Test {
  World world;
  Renderer& renderer = world.GetSystem<Renderer>();
  Camera& camera = world.CreateGameObject("cam").AddComponent<Camera>();

  // The box is a child of the parent, so moving or scaling the group's root carries it along.
  MeshRenderer& Box(GameObject& parent, const char* name) {
    GameObject& o = world.CreateGameObject(name, &parent.transform());
    o.AddComponent<MeshFilter>().sharedMesh = Primitives::Cube();
    return o.AddComponent<MeshRenderer>();
  }
  // Names of the objects drawn this frame.
  std::vector<std::string> Drawn() {
    world.Step(0.016f);
    std::vector<std::string> names;
    for (const DrawItem& d : static_cast<NullBackend&>(renderer.Backend()).LastViews()[0].opaque) {
      for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
        // A draw item is traced back to its object by mesh and model matrix together; the name
        // search keeps a name from being listed twice.
        if (r->DrawnMesh() == d.mesh && std::find(names.begin(), names.end(), r->gameObject().Name()) == names.end() &&
            r->transform().LocalToWorldMatrix() == d.model)
          names.push_back(r->gameObject().Name());
      }
    }
    // Sorted so that expectations do not depend on the order of drawing.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A 1 m box under a 60 degree camera covers 0.866 / distance of the screen's height.
TEST_F(LodTest, OneLevelIsCulledBelowItsTransitionHeight) {
  GameObject& root = world.CreateGameObject("structure");
  MeshRenderer& r = Box(root, "wall");
  auto& group = root.AddComponent<LODGroup>();
  group.SetLODs({{0.1f, {r}}});
  group.RecalculateBounds();
  EXPECT_NEAR(group.size, 1, 1e-5f);
  struct Case {
    float distance, bias;
    bool drawn;
  };
  // The threshold of 0.1 falls at a distance of 8.66: 8.5 gives 0.102 and is drawn, 8.9 gives
  // 0.097 and is not. At 12 the height is 0.072, which a bias of 2 lifts to 0.144; at 3 a bias of
  // 0.3 lowers 0.289 to 0.087.
  const Case cases[] = {{5, 1, true}, {8.5f, 1, true}, {8.9f, 1, false}, {12, 1, false}, {12, 2, true}, {3, 0.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    root.transform().SetPosition({0, 0, c.distance});
    renderer.Quality().lodBias = c.bias;
    EXPECT_EQ(Drawn().size(), c.drawn ? 1u : 0u);
  }
  // Only drawing is switched: the renderer itself stays enabled.
  EXPECT_TRUE(r.Enabled());
}

TEST_F(LodTest, NearLevelGivesWayToTheFarOne) {
  GameObject& root = world.CreateGameObject("house");
  MeshRenderer& detailed = Box(root, "detailed");
  MeshRenderer& coarse = Box(root, "coarse");
  auto& group = root.AddComponent<LODGroup>();
  group.SetLODs({{0.5f, {detailed}}, {0.05f, {coarse}}});
  group.RecalculateBounds();
  // The heights are 0.866, 0.217 and 0.029 against transitions of 0.5 and 0.05, giving the first
  // level, the second and none.
  const std::pair<float, std::vector<std::string>> cases[] = {
      {1, {"detailed"}}, {4, {"coarse"}}, {30, {}}};
  for (const auto& [distance, expected] : cases) {
    root.transform().SetPosition({0, 0, distance});
    EXPECT_EQ(Drawn(), expected) << distance;
  }
  // A disabled group no longer hides anything.
  group.SetEnabled(false);
  // The root still stands at 30, where the enabled group hid both boxes.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"coarse", "detailed"}));
}

TEST_F(LodTest, ScaleOfTheGroupCounts) {
  GameObject& root = world.CreateGameObject("big");
  MeshRenderer& r = Box(root, "wall");
  auto& group = root.AddComponent<LODGroup>();
  group.SetLODs({{0.1f, {r}}});
  group.RecalculateBounds();
  root.transform().SetPosition({0, 0, 20});
  EXPECT_EQ(group.LevelFor(camera, 1), LODGroup::kCulled);
  // The bounds are not recalculated: the scale alone lifts the height at 20 from 0.043 to 0.173,
  // past the 0.1 threshold.
  root.transform().SetLocalScale({4, 4, 4});
  EXPECT_EQ(group.LevelFor(camera, 1), 0);
}

}  // namespace
}  // namespace platform
