/*
 * Bakes surfaces from boxes in the test source and probes the mesh's height at chosen points, to
 * show which geometry is taken and where its walkable top lies. Boxes are added before Build, and
 * a probe that finds nothing means the box was left out.
 */
#include "platform/nav/nav_test_fixture.h"

namespace platform {
namespace {

class NavBakeTest : public NavTest {
 protected:
  // Left unbuilt, so a test can add geometry and set the mask first.
  NavSurface& Surface() {
    GameObject& o = world.CreateGameObject("Navmesh");
    return o.AddComponent<NavSurface>();
  }
  // The height of the mesh below a point, or none.
  std::optional<float> Height(Vector3 p) {
    const std::optional<Vector3> found = Ground(p, 0.2f);
    if (!found) return std::nullopt;
    return found->y;
  }
};

struct BoxCase {
  const char* name;
  Vector3 center;
  Vector3 size;
  Quaternion rotation;
  float top;
};

TEST_F(NavBakeTest, EveryBoxGivesAWalkableTopAtItsHeight) {
  const BoxCase cases[] = {
      {"plain", {0, 0, 0}, {10, 1, 10}, Identity(), 0.5f},
      {"turned about y", {20, 1, 3}, {6, 2, 12}, Euler(0, 37, 0), 2.0f},
      {"upside down", {-20, 0, 0}, {8, 1, 8}, Euler(180, 0, 0), 0.5f},
      {"on its side", {0, 0, 25}, {1, 8, 8}, Euler(0, 0, 90), 0.5f},
      {"negative coordinates", {-30, 4, -30}, {5, 0.5f, 5}, Identity(), 4.25f},
  };
  // All boxes share one bake and stand apart, so each probe meets only its own. The box on its
  // side has its 1 m width turned upright, so its top is at 0.5; the one at height 4 is 0.5 m
  // thick, giving 4.25.
  for (const BoxCase& c : cases) source.AddBox(c.center, c.size, c.rotation);
  Surface().Build();
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<float> top = Height(c.center + Vector3(0, 1, 0));
    ASSERT_TRUE(top.has_value());
    EXPECT_NEAR(*top, c.top, 0.2f);
  }
}

TEST_F(NavBakeTest, OnlySelectedSolidActiveGeometryCounts) {
  // The first box is the control; each of the others differs from it in one property besides its
  // place.
  source.AddBox({0, 0, 0}, {8, 1, 8});
  source.AddBox({20, 0, 0}, {8, 1, 8}).layer = 5;
  source.AddBox({40, 0, 0}, {8, 1, 8}).trigger = true;
  source.AddBox({60, 0, 0}, {8, 1, 8}).active = false;
  NavSurface& surface = Surface();
  surface.LayerMask = Layers::Bit(0);
  surface.Build();
  EXPECT_TRUE(Height({0, 1, 0}));
  EXPECT_FALSE(Height({20, 1, 0})) << "other layer";
  EXPECT_FALSE(Height({40, 1, 0})) << "trigger";
  EXPECT_FALSE(Height({60, 1, 0})) << "inactive";
}

TEST_F(NavBakeTest, ChildrenSelectionTakesOnlyItsOwnHierarchy) {
  GameObject& root = world.CreateGameObject("structure");
  GameObject& block = world.CreateGameObject("block", &root.transform());
  GameObject& other = world.CreateGameObject("other");
  source.AddBox({0, 0, 0}, {8, 1, 8}, Identity(), &block.transform());
  // The owner alone rules this box out: it belongs to an object outside the root's hierarchy.
  source.AddBox({20, 0, 0}, {8, 1, 8}, Identity(), &other.transform());
  NavSurface& surface = root.AddComponent<NavSurface>();
  surface.CollectObjects = NavCollectObjects::Children;
  surface.Build();
  EXPECT_TRUE(Height({0, 1, 0}));
  EXPECT_FALSE(Height({20, 1, 0}));
}

}  // namespace
}  // namespace platform
