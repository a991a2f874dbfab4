// Mesh colliders held in cells of space: a replaced mesh answers rays as the new mesh does, and
// only the cells whose triangles changed are rebuilt.
#include "platform/physics/mesh_chunks.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/base/log.h"
#include "platform/object/world.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"

namespace platform {
namespace {

constexpr int kSide = 60;  // plates per side: 3,600 plates, 43,200 triangles, many cells

struct Mesh {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
};

// Boxes of 1 x 1 x 0.2 m in the XY plane, one per cell of the grid that `keep` accepts, their front
// faces at `front`.
template <class Keep>
Mesh Plates(Keep keep, float front = 0) {
  static constexpr int kFaces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                                        {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};
  Mesh mesh;
  for (int x = 0; x < kSide; ++x) {
    for (int y = 0; y < kSide; ++y) {
      if (!keep(x, y)) continue;
      const Vector3 lo(static_cast<float>(x), static_cast<float>(y), front), hi = lo + Vector3(1, 1, 0.2f);
      const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
      for (int c = 0; c < 8; ++c) {
        const bool px = c == 1 || c == 2 || c == 5 || c == 6, py = c == 2 || c == 3 || c == 6 || c == 7;
        mesh.vertices.emplace_back(px ? hi.x : lo.x, py ? hi.y : lo.y, c >= 4 ? hi.z : lo.z);
      }
      for (const auto& face : kFaces) {
        for (int corner : face) mesh.indices.push_back(base + static_cast<std::uint32_t>(corner));
      }
    }
  }
  return mesh;
}

struct MeshChunksTest : ::testing::Test {
  World world{"chunks"};
  World::Scope scope{world};
  MeshCollider& collider = world.CreateGameObject("Wall").AddComponent<MeshCollider>();
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();

  void Set(const Mesh& mesh) {
    collider.SetMesh(mesh.vertices, mesh.indices);
    physics.SyncTransforms();
  }
  // Whether a ray along +Z through the centre of grid cell (x, y) hits, and where.
  std::optional<RaycastHit> Through(int x, int y, float scale = 1) {
    return physics.Raycast({(x + 0.5f) * scale, (y + 0.5f) * scale, -5}, {0, 0, 1}, 20);
  }
};

TEST_F(MeshChunksTest, AReplacedMeshAnswersRaysAsTheNewMeshAndRebuildsOnlyChangedCells) {
  auto whole = [](int, int) { return true; };
  auto holed = [](int x, int y) { return !(x >= 10 && x < 14 && y >= 20 && y < 23); };
  Set(Plates(whole));
  const int cells = collider.Chunks().CellCount();
  ASSERT_GT(cells, 8) << "the test needs a mesh of many cells";
  EXPECT_EQ(collider.Chunks().LastRebuilt(), cells);

  Set(Plates(holed));
  EXPECT_LE(collider.Chunks().LastRebuilt(), 4) << "a small hole touched more cells than it covers";
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{11, 21, false}, {10, 20, false}, {13, 22, false}, {9, 21, true},
               {14, 21, true},  {11, 23, true},  {0, 0, true},    {59, 59, true}};
  for (const Case& c : cases) {
    auto hit = Through(c.x, c.y);
    EXPECT_EQ(hit.has_value(), c.hit) << c.x << "," << c.y;
    if (hit) {
      EXPECT_NEAR(hit->point.z, 0, 1e-4f);
      EXPECT_EQ(hit->collider.Get(), &collider);
    }
  }

  Set(Plates(whole));
  EXPECT_TRUE(Through(11, 21).has_value()) << "the filled hole lets rays through";
  EXPECT_LE(collider.Chunks().LastRebuilt(), 4);

  // The same triangles in another order are another mesh to the cells that hold them, and still
  // answer the same.
  Mesh shuffled = Plates(whole);
  std::swap_ranges(shuffled.indices.begin(), shuffled.indices.begin() + 36, shuffled.indices.end() - 36);
  Set(shuffled);
  EXPECT_TRUE(Through(0, 0).has_value());
  EXPECT_TRUE(Through(59, 59).has_value());
}

TEST_F(MeshChunksTest, AWallIsNotCutThroughItsThickness) {
  auto whole = [](int, int) { return true; };
  // The same wall pressed flat into its front plane has one layer of cells whatever the rounding.
  Mesh flat = Plates(whole);
  for (Vector3& v : flat.vertices) v.z = 0;
  Set(flat);
  const int oneLayer = collider.Chunks().CellCount();
  // Centred on its plane as structures are, at z = 0, and far from the origin.
  for (float front : {-0.1f, 0.0f, 1000.3f}) {
    collider.SetMesh({}, {});
    Set(Plates(whole, front));
    EXPECT_EQ(collider.Chunks().CellCount(), oneLayer) << "front face at z = " << front;
    EXPECT_TRUE(physics.Raycast({30.5f, 30.5f, front - 5}, {0, 0, 1}, 20).has_value());
  }
}

TEST_F(MeshChunksTest, AMeshInPiecesKeepsTheCellsOfPiecesItHadAndLeavesOutBadOnes) {
  auto piece = [](float x) {
    auto p = std::make_shared<MeshPiece>();
    p->vertices = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
    p->indices = {0, 1, 2, 0, 2, 3};
    return std::shared_ptr<const MeshPiece>(p);
  };
  const auto left = piece(0), right = piece(2);
  collider.SetMesh(MeshPieces{left, right});
  physics.SyncTransforms();
  EXPECT_EQ(collider.Chunks().LastRebuilt(), 2);
  EXPECT_EQ(collider.Indices().size(), 12u) << "the whole mesh is the pieces one after another";
  EXPECT_EQ(collider.Indices()[6], 4u);

  auto broken = std::make_shared<MeshPiece>();
  broken->vertices = {{5, 0, 0}};
  broken->indices = {0, 1, 2};
  LogCapture log;
  collider.SetMesh(MeshPieces{left, piece(4), broken});
  physics.SyncTransforms();
  EXPECT_EQ(log.Count(LogLevel::Error, "the piece is left out"), 1);
  EXPECT_EQ(collider.Chunks().LastRebuilt(), 1) << "the piece kept from before should keep its cell";
  EXPECT_EQ(collider.Chunks().CellCount(), 2);
  EXPECT_TRUE(physics.Raycast({0.5f, 0.5f, -5}, {0, 0, 1}, 20).has_value());
  EXPECT_FALSE(physics.Raycast({2.5f, 0.5f, -5}, {0, 0, 1}, 20).has_value()) << "a piece given no more still answers";
  EXPECT_TRUE(physics.Raycast({4.5f, 0.5f, -5}, {0, 0, 1}, 20).has_value());
}

TEST_F(MeshChunksTest, ScaleAndAnEmptyMeshAreAnsweredToo) {
  collider.transform().SetLocalScale(Vector3(2));
  Set(Plates([](int x, int y) { return (x + y) % 2 == 0; }));
  EXPECT_TRUE(Through(0, 0, 2).has_value());
  EXPECT_FALSE(Through(1, 0, 2).has_value());
  auto far = Through(58, 58, 2);
  ASSERT_TRUE(far.has_value());
  EXPECT_NEAR(far->point.x, 117, 1e-3f);

  Set(Mesh{});
  EXPECT_FALSE(Through(0, 0, 2).has_value());
  EXPECT_EQ(collider.Chunks().CellCount(), 0);
}

}  // namespace
}  // namespace platform
