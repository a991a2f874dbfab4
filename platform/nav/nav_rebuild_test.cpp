/*
 * Covers how the mesh follows its surfaces: geometry changes count from the next Build, a rebuild
 * touches only the tiles near the old and new geometry, and a disabled or destroyed surface takes
 * its share out. The tests edit the source's pieces or the surfaces, then look at the ground
 * height, a path or the set of baked tiles.
 */
#include "platform/nav/nav_test_fixture.h"
#include "platform/nav/nav_tile_builder.h"

namespace platform {
namespace {

using NavRebuildTest = NavTest;

TEST_F(NavRebuildTest, RemovingAWallAndBuildingOpensTheWay) {
  Floor({0, 0, 0}, 20, 20);
  const std::size_t wall = Wall();
  NavSurface& surface = Bake();
  ASSERT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Partial);

  // Selects rejects inactive geometry, but the surface keeps the triangles of its last Build until
  // it builds again.
  source.pieces[wall].active = false;
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Partial) << "nothing changes before Build";
  surface.Build();
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Complete);
}

TEST_F(NavRebuildTest, OnlyTilesUnderTheOldAndNewBoundsAreRebaked) {
  GameObject& level = world.CreateGameObject("level");
  GameObject& structure = world.CreateGameObject("structure");
  source.AddBox({0, -0.5f, 0}, {60, 1, 60}, Identity(), &level.transform());
  source.AddBox({-20, 0.5f, -20}, {3, 1, 3}, Identity(), &structure.transform());
  NavSurface& levelSurface = level.AddComponent<NavSurface>();
  // Each surface takes only the pieces its own object owns, so building the structure leaves the
  // level's share alone.
  levelSurface.CollectObjects = NavCollectObjects::Children;
  levelSurface.Build();
  NavSurface& structureSurface = structure.AddComponent<NavSurface>();
  structureSurface.CollectObjects = NavCollectObjects::Children;
  structureSurface.Build();
  // The first bakes are finished here, so that the tiles compared below come from the second
  // build.
  nav.Flush();

  // Index 1 is the last of two pieces, so this drops the structure's old box and keeps the
  // level's.
  source.pieces[1] = source.pieces.back();
  source.pieces.pop_back();
  source.AddBox({20, 0.5f, 20}, {3, 1, 3}, Identity(), &structure.transform());
  structureSurface.Build();
  nav.Flush();

  // A set, because the two ranges may share tiles. The offsets are half of the 3 by 1 by 3 box.
  std::set<NavTile> expected;
  for (Vector3 c : {Vector3(-20, 0.5f, -20), Vector3(20, 0.5f, 20)}) {
    int x0, y0, x1, y1;
    NavTileBuilder::TileRange(c - Vector3(1.5f, 0.5f, 1.5f), c + Vector3(1.5f, 0.5f, 1.5f), x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) expected.insert({x, y});
    }
  }
  EXPECT_EQ(nav.LastBakedTiles(), expected);
  EXPECT_LE(expected.size(), 8u);
  ASSERT_TRUE(Ground({20, 1, 20}));
  // The box is centred at 0.5 and 1 m high, so its top is at 1; the level's top is at 0.
  EXPECT_NEAR(Ground({20, 1, 20})->y, 1.0f, 0.2f);
  EXPECT_NEAR(Ground({-20, 1, -20})->y, 0.0f, 0.2f) << "the old place is plain floor again";
}

TEST_F(NavRebuildTest, DestroyingASurfaceWithdrawsItsShareAndLeavesNoHole) {
  GameObject& level = world.CreateGameObject("level");
  GameObject& structure = world.CreateGameObject("structure");
  source.AddBox({0, -0.5f, 0}, {30, 1, 30}, Identity(), &level.transform());
  source.AddBox({5, 0.5f, 5}, {3, 1, 3}, Identity(), &structure.transform());
  for (GameObject* o : {&level, &structure}) {
    NavSurface& s = o->AddComponent<NavSurface>();
    s.CollectObjects = NavCollectObjects::Children;
    s.Build();
  }
  ASSERT_NEAR(Ground({5, 2, 5})->y, 1.0f, 0.2f);

  world.Destroy(structure);
  // After the step only the level's share is left, and the floor under the structure must have
  // been baked back in.
  world.Step(kFrame);
  ASSERT_TRUE(Ground({5, 2, 5}));
  EXPECT_NEAR(Ground({5, 2, 5})->y, 0.0f, 0.2f);
  EXPECT_EQ(PathStatus({-10, 0, -10}, {10, 0, 10}), NavPathStatus::Complete);
}

TEST_F(NavRebuildTest, DisablingASurfaceWithdrawsItAndEnablingRestoresIt) {
  Floor({0, 0, 0}, 10, 10);
  NavSurface& surface = Bake();
  ASSERT_TRUE(Ground({0, 1, 0}));
  surface.SetEnabled(false);
  EXPECT_FALSE(Ground({0, 1, 0}));
  // No Build is called here: the surface hands over the share it kept.
  surface.SetEnabled(true);
  EXPECT_TRUE(Ground({0, 1, 0}));
}

TEST_F(NavRebuildTest, BuildOnCreateBakesWhenTheSurfaceStarts) {
  Floor({0, 0, 0}, 10, 10);
  GameObject& o = world.CreateGameObject("Navmesh");
  // The flag is set before the first step, in which Start runs and reads it.
  o.AddComponent<NavSurface>().BuildOnCreate = true;
  EXPECT_FALSE(Ground({0, 1, 0}));
  world.Step(kFrame);
  EXPECT_TRUE(Ground({0, 1, 0}));
}

}  // namespace
}  // namespace platform
