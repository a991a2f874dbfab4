/*
 * Checks the procedural meshes by their geometry: extents, matching attribute counts, outward
 * winding, the split of the track pair into sub-meshes, and recalculated normals. The first test
 * builds its meshes through `ByName`, so it covers the name lookup too.
 */
#include "platform/render/primitives.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct PrimitiveCase {
  const char* name;
  Vector3 size;
  Vector3 centre;
};

TEST(Primitives, SizesAndOutwardWinding) {
  // The humanoid's width comes from its arms: centred at 0.33 and 0.15 wide, they reach 0.405 on
  // either side, so 0.81 in all.
  const PrimitiveCase cases[] = {
      {"Cube", {1, 1, 1}, {0, 0, 0}},       {"Plane", {10, 0, 10}, {0, 0, 0}},
      {"Sphere", {1, 1, 1}, {0, 0, 0}},     {"Capsule", {1, 2, 1}, {0, 0, 0}},
      {"Cylinder", {1, 2, 1}, {0, 0, 0}},   {"Humanoid", {0.81f, 1.75f, 0.3f}, {0, 0.875f, 0}},
      {"TrackPair", {1, 1, 1}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshPtr m = Primitives::ByName(c.name);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, c.name);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(m->GetBounds().size[axis], c.size[axis], 1e-4f);
      EXPECT_NEAR(m->GetBounds().center[axis], c.centre[axis], 1e-4f);
    }
    ASSERT_EQ(m->Normals().size(), m->Vertices().size());
    ASSERT_EQ(m->Uvs().size(), m->Vertices().size());
    ASSERT_GT(m->TriangleCount(), 0u);
    // Clockwise seen from outside: the cross product of the edges agrees with the normals.
    int inward = 0;
    for (int s = 0; s < m->SubMeshCount(); ++s) {
      const auto& t = m->Triangles(s);
      for (std::size_t i = 0; i < t.size(); i += 3) {
        Vector3 a = m->Vertices()[t[i]], b = m->Vertices()[t[i + 1]], d = m->Vertices()[t[i + 2]];
        // The sum of the corner normals stands for the outward direction, as corners on a curved
        // surface have different ones.
        Vector3 n = m->Normals()[t[i]] + m->Normals()[t[i + 1]] + m->Normals()[t[i + 2]];
        // The small negative margin lets through the near-zero triangles at the poles of spheres
        // and capsules, where rounding can tip the sign.
        if (glm::dot(glm::cross(b - a, d - a), n) < -1e-7f) ++inward;
      }
    }
    EXPECT_EQ(inward, 0);
  }
  EXPECT_FALSE(Primitives::ByName("Teapot"));
}

TEST(Primitives, ATrackPairDrawsItsLeftTrackWithTheFirstMaterialAndItsRightWithTheSecond) {
  MeshPtr tracks = Primitives::TrackPair();
  ASSERT_EQ(tracks->SubMeshCount(), 2);
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const auto& t = tracks->Triangles(s);
    // Six faces of two triangles, three indices each: 6 * 2 * 3 = 36.
    ASSERT_EQ(t.size(), 36u) << "one box";
    for (std::uint32_t i : t) {
      const float x = tracks->Vertices()[i].x;
      // Each track is 0.25 wide and centred 0.375 from the middle, so its inner face lies at 0.25
      // exactly.
      EXPECT_TRUE(s == 0 ? x <= -0.25f : x >= 0.25f) << x;
    }
  }
}

TEST(Primitives, RecalculatedNormalsOfACubeAgreeWithItsFaces) {
  MeshPtr cube = Primitives::Cube();
  // `auto` drops the reference and takes a copy, so the authored normals survive the
  // recalculation.
  const auto authored = cube->Normals();
  cube->RecalculateNormals();
  for (std::size_t i = 0; i < authored.size(); ++i) {
    EXPECT_NEAR(glm::dot(authored[i], cube->Normals()[i]), 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace platform
