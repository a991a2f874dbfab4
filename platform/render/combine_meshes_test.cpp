/*
 * Exercises mesh combining on cubes and a small two-part mesh, then the mesh class's own refusals
 * and its writing in parts. The cubes have 24 vertices and 36 indices, and the expected counts and
 * offsets follow from that. Combining is checked for placement, index shifts, winding, missing
 * channels and bad entries. The part tests follow version numbers, since these tell whether a
 * change touched everything or only listed ranges.
 */
#include "platform/render/combine_meshes.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/base/log.h"
#include "platform/render/primitives.h"

namespace platform {
namespace {

Matrix4x4 At(Vector3 p) { return glm::translate(Matrix4x4(1), p); }

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// A mesh of two sub-meshes: a triangle each, sharing four vertices.
std::shared_ptr<Mesh> TwoPartMesh() {
  auto m = std::make_shared<Mesh>();
  m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  m->SetSubMeshCount(2);
  // Both triangles use vertices 0 and 2, and taking just one sub-mesh still copies all four
  // vertices.
  m->SetTriangles({0, 1, 2}, 0);
  m->SetTriangles({0, 2, 3}, 1);
  return m;
}

TEST(CombineMeshes, CountsPositionsAndBoundsOfPlacedCubes) {
  MeshPtr cube = Primitives::Cube();
  Mesh out;
  auto result = CombineMeshes(out, {{cube, 0, At({0, 0, 0})}, {cube, 0, At({3, 0, 0})}, {cube, 0, At({0, 5, 0})}});
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(out.VertexCount(), 3 * 24);
  EXPECT_EQ(out.IndexCount(), 3u * 36u);
  ASSERT_EQ(out.SubMeshCount(), 1);
  // Vertices are appended entry by entry in their own order, so the second cube fills 24 to 47.
  for (int i = 0; i < 24; ++i) ExpectNear(out.Vertices()[24u + static_cast<unsigned>(i)], cube->Vertices()[static_cast<unsigned>(i)] + Vector3(3, 0, 0));
  // The second cube's indices point at its own vertices.
  EXPECT_EQ(out.Triangles()[36], cube->Triangles()[0] + 24);
  ExpectNear(out.GetBounds().Min(), {-0.5f, -0.5f, -0.5f});
  // Centres reaching 3 on x and 5 on y, with half-sizes of 0.5, give 3.5 and 5.5 as the far
  // corner.
  ExpectNear(out.GetBounds().Max(), {3.5f, 5.5f, 0.5f});
}

TEST(CombineMeshes, MergesOrKeepsSubMeshesPerEntry) {
  auto part = TwoPartMesh();
  std::vector<CombineInstance> entries{{part, 0, At({0, 0, 0})}, {part, 1, At({0, 0, 2})}};
  Mesh merged, kept;
  ASSERT_TRUE(CombineMeshes(merged, entries, true).Ok());
  ASSERT_TRUE(CombineMeshes(kept, entries, false).Ok());
  ASSERT_EQ(merged.SubMeshCount(), 1);
  // The second entry's indices 0, 2, 3 move up by the first entry's four vertices to 4, 6, 7.
  EXPECT_EQ(merged.Triangles(), (std::vector<std::uint32_t>{0, 1, 2, 4, 6, 7}));
  ASSERT_EQ(kept.SubMeshCount(), 2);
  EXPECT_EQ(kept.Triangles(0), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(kept.Triangles(1), (std::vector<std::uint32_t>{4, 6, 7}));
}

TEST(CombineMeshes, WithoutMatricesKeepsPositions) {
  MeshPtr cube = Primitives::Cube();
  Mesh out;
  // The entry's matrix would move the cube by 9 on each axis; with matrices off it must be
  // ignored.
  ASSERT_TRUE(CombineMeshes(out, {{cube, 0, At({9, 9, 9})}}, true, false).Ok());
  EXPECT_EQ(out.Vertices(), cube->Vertices());
}

TEST(CombineMeshes, RotatesNormalsAndKeepsFacesOutUnderMirroring) {
  MeshPtr cube = Primitives::Cube();
  // The mirroring case has determinant -1 * 2 * 1 = -2, so it alone makes the combiner swap
  // triangle corners; the other two keep their order.
  const Matrix4x4 cases[] = {
      glm::rotate(Matrix4x4(1), glm::radians(90.0f), Vector3(0, 1, 0)),
      glm::scale(Matrix4x4(1), Vector3(-1, 2, 1)),
      glm::scale(At({1, 2, 3}), Vector3(0.2f, 1, 1)),
  };
  for (const Matrix4x4& m : cases) {
    Mesh out;
    ASSERT_TRUE(CombineMeshes(out, {{cube, 0, m}}).Ok());
    const auto& t = out.Triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
      Vector3 a = out.Vertices()[t[i]], b = out.Vertices()[t[i + 1]], c = out.Vertices()[t[i + 2]];
      Vector3 n = out.Normals()[t[i]];
      EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
      // The face's winding and its normal both point away from the box's centre.
      Vector3 centre = Vector3(m * Vector4(0, 0, 0, 1));
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre), 0);
      EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - centre), 0);
    }
  }
}

TEST(CombineMeshes, BadEntriesAreReportedAndTheRestCombined) {
  MeshPtr cube = Primitives::Cube();
  Mesh out;
  // Entry 0 has no mesh and entry 1 asks for a sub-mesh the cube lacks; the first error is kept,
  // so only entry 0 is named.
  auto result = CombineMeshes(out, {{nullptr, 0, At({0, 0, 0})}, {cube, 3, At({0, 0, 0})}, {cube, 0, At({1, 0, 0})}});
  EXPECT_FALSE(result.Ok());
  EXPECT_NE(result.error.find("entry 0"), std::string::npos);
  EXPECT_EQ(out.VertexCount(), 24);
  EXPECT_EQ(out.IndexCount(), 36u);
}

TEST(CombineMeshes, FillsChannelsSomeEntriesLack) {
  auto bare = TwoPartMesh();
  MeshPtr cube = Primitives::Cube();
  Mesh out;
  ASSERT_TRUE(CombineMeshes(out, {{bare, 0, At({0, 0, 0})}, {cube, 0, At({0, 0, 0})}}).Ok());
  // 4 bare vertices plus the cube's 24 make 28. Neither mesh has colours, so that channel stays
  // empty instead of being filled.
  EXPECT_EQ(out.Normals().size(), 28u);
  EXPECT_EQ(out.Uvs().size(), 28u);
  EXPECT_TRUE(out.Colors().empty());
}

TEST(CombineMeshes, NoEntriesGiveAnEmptyMesh) {
  Mesh out = *Primitives::Cube();
  const auto before = out.Version();
  EXPECT_TRUE(CombineMeshes(out, {}).Ok());
  EXPECT_EQ(out.VertexCount(), 0);
  EXPECT_EQ(out.IndexCount(), 0u);
  // The version must rise even when the result is empty, as holders of a copy compare it to see
  // the change.
  EXPECT_GT(out.Version(), before);
}

TEST(Mesh, RefusesTrianglesThatDoNotFit) {
  LogCapture log;
  auto m = TwoPartMesh();
  // Refused in turn: index 9 with four vertices, a count not divisible by three, sub-mesh 5 of
  // two, and one normal for four vertices.
  EXPECT_FALSE(m->SetTriangles({0, 1, 9}));
  EXPECT_FALSE(m->SetTriangles({0, 1}));
  EXPECT_FALSE(m->SetTriangles({0, 1, 2}, 5));
  EXPECT_FALSE(m->SetNormals({{0, 1, 0}}));
  EXPECT_EQ(m->Triangles(0), (std::vector<std::uint32_t>{0, 1, 2}));
  // Fewer vertices drop the index lists that no longer fit.
  m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  // With three vertices left, 0, 1, 2 still fits but 0, 2, 3 names a vertex that is gone.
  EXPECT_EQ(m->Triangles(0).size(), 3u);
  EXPECT_TRUE(m->Triangles(1).empty());
}

// A cube placed at `p`, as one part of a mesh written in parts.
Mesh CubeAt(Vector3 p) {
  Mesh part;
  CombineMeshes(part, {{Primitives::Cube(), 0, At(p)}});
  return part;
}

TEST(Mesh, PartsGoIntoTheirSlotsAndOnlyTheSlotsAreListedAsChanged) {
  Mesh mesh;
  CombineMeshes(mesh, {{Primitives::Cube(), 0, At({0, 0, 0})}, {Primitives::Cube(), 0, At({5, 0, 0})}});
  const std::size_t v = 24, i = 36;
  ASSERT_EQ(mesh.VertexCount(), 48);
  const std::uint64_t whole = mesh.Version();
  EXPECT_EQ(mesh.WholeVersion(), whole);

  // The second cube moves up within its slot; the first slot is untouched.
  const Mesh::Slot second{v, v, i, i};
  ASSERT_TRUE(mesh.WritePart(CubeAt({5, 3, 0}), second));
  EXPECT_EQ(mesh.WholeVersion(), whole) << "a part is no change of everything";
  ASSERT_EQ(mesh.RangeChanges().size(), 1u);
  EXPECT_EQ(mesh.RangeChanges()[0].version, mesh.Version());
  EXPECT_EQ(mesh.RangeChanges()[0].written.firstVertex, v);
  EXPECT_EQ(mesh.RangeChanges()[0].written.indexCount, i);
  ExpectNear(mesh.Vertices()[v], CubeAt({5, 3, 0}).Vertices()[0]);
  EXPECT_EQ(mesh.Triangles(0)[i], CubeAt({0, 0, 0}).Triangles(0)[0] + v) << "indices are shifted to the slot";

  // The first cube is emptied: its triangles become empty ones, its vertices stay.
  ASSERT_TRUE(mesh.WritePart(Mesh(), {0, v, 0, i}));
  // Zeroed indices name one point three times, so nothing is drawn while the slot keeps its place
  // in the buffers.
  for (std::size_t k = 0; k < i; ++k) EXPECT_EQ(mesh.Triangles(0)[k], 0u);
  EXPECT_EQ(mesh.VertexCount(), 48);

  // A larger slot at the end: the mesh grows, the room to spare repeats the first vertex and makes
  // empty triangles.
  const Mesh::Slot end{48, 30, 72, 40};
  // The slot begins at the current ends, 48 and 72, so the mesh grows to 48 + 30 = 78 vertices and
  // 72 + 40 = 112 indices; the cube itself uses 24 and 36 of the new ones.
  ASSERT_TRUE(mesh.WritePart(CubeAt({9, 0, 0}), end));
  EXPECT_EQ(mesh.VertexCount(), 78);
  EXPECT_EQ(mesh.Normals().size(), 78u);
  EXPECT_EQ(mesh.IndexCount(), 112u);
  ExpectNear(mesh.Vertices()[77], mesh.Vertices()[48]);
  EXPECT_EQ(mesh.Triangles(0)[111], 48u);
  EXPECT_EQ(mesh.RangeChanges().size(), 3u);

  // Any other change is a change of everything.
  mesh.SetColors({});
  EXPECT_EQ(mesh.WholeVersion(), mesh.Version());
  EXPECT_TRUE(mesh.RangeChanges().empty());
}

TEST(Mesh, RefusesPartsThatDoNotFitTheirSlot) {
  LogCapture log;
  Mesh mesh = CubeAt({0, 0, 0});
  const std::uint64_t version = mesh.Version();
  Mesh bare;
  // Positions and triangles only, so its channels differ from those of the cube it is written
  // into.
  bare.SetVertices(CubeAt({0, 0, 0}).Vertices());
  bare.SetTriangles(CubeAt({0, 0, 0}).Triangles(0));
  const struct {
    const char* what;
    Mesh part;
    Mesh::Slot slot;
  } cases[] = {
      {"too few vertices in the slot", CubeAt({1, 0, 0}), {0, 10, 0, 36}},
      {"too few indices in the slot", CubeAt({1, 0, 0}), {0, 24, 0, 30}},
      {"a slot past the vertices", CubeAt({1, 0, 0}), {30, 24, 36, 36}},
      {"a slot past the indices", CubeAt({1, 0, 0}), {24, 24, 40, 36}},
      {"other channels", bare, {0, 24, 0, 36}},
      {"an empty part past the vertices", Mesh(), {24, 0, 36, 6}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(mesh.WritePart(c.part, c.slot)) << c.what;
  }
  // A refused write must leave the version alone, or holders of a copy would upload for nothing.
  EXPECT_EQ(mesh.Version(), version);
  EXPECT_FALSE(log.Lines().empty());
}

}  // namespace
}  // namespace platform
