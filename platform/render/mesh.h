// Geometry to draw: vertex positions with optional normals, UVs and colours, and one index list
// per sub-mesh (one sub-mesh per material slot of its renderer). Indices are 32-bit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/bounds.h"

namespace platform {

class Mesh {
 public:
  Mesh();
  // A copy is a different mesh to the GPU: it gets its own id.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  std::string name;

  const std::vector<Vector3>& Vertices() const { return vertices_; }
  const std::vector<Vector3>& Normals() const { return normals_; }
  const std::vector<Vector2>& Uvs() const { return uvs_; }
  const std::vector<Color>& Colors() const { return colors_; }
  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  // Keeps the index lists only while they still fit the new vertex count.
  void SetVertices(std::vector<Vector3> vertices);
  // Each channel is empty or has one entry per vertex; a list of another length is refused.
  bool SetNormals(std::vector<Vector3> normals);
  bool SetUvs(std::vector<Vector2> uvs);
  bool SetColors(std::vector<Color> colors);

  int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int count);
  const std::vector<std::uint32_t>& Triangles(int subMesh = 0) const;
  // Refused with an error line when the count is not a multiple of three or an index is past the vertices.
  bool SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
  std::size_t IndexCount() const;
  std::size_t TriangleCount() const { return IndexCount() / 3; }

  const Bounds& GetBounds() const { return bounds_; }
  void RecalculateBounds();
  // For a caller that knows the box around the vertices already, as a mesh written in parts does.
  void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
  // Smooth normals: each vertex gets the area-weighted average of its triangles' normals.
  void RecalculateNormals();
  void Clear();

  // A range of the vertices and one of sub-mesh 0's indices, kept for one part of a mesh.
  struct Slot {
    std::size_t firstVertex = 0, vertexCount = 0;
    std::size_t firstIndex = 0, indexCount = 0;
  };
  // Writing in parts, for a mesh kept as slots of one buffer (a structure's chunks): `part`'s
  // vertices go over the slot's, and its triangles, shifted to the slot's first vertex, over the
  // slot's indices; the mesh grows where the slot passes its end, and a slot may not begin past
  // it. The rest of the slot is filled: vertices repeat the part's first one, indices make empty
  // triangles on the slot's first vertex, which draw nothing. An empty part leaves the vertices
  // alone and empties the slot's triangles. The part must fit and have this mesh's channels; the
  // bounds are left to the caller. Only the slot goes to the GPU again.
  bool WritePart(const Mesh& part, const Slot& slot);

  // What changed by parts since a version; none after any other change.
  struct RangeChange {
    std::uint64_t version = 0;
    Slot written;
  };
  // The version from which the changes by parts are known: a GPU copy at this version or later
  // can be brought up to date by applying them.
  std::uint64_t WholeVersion() const { return wholeVersion_; }
  const std::vector<RangeChange>& RangeChanges() const { return rangeChanges_; }

  // Unique for the process's lifetime; with Version it tells the GPU side when to upload again.
  std::uint64_t Id() const { return id_; }
  std::uint64_t Version() const { return version_; }

 private:
  // Past this many changes by parts, one upload of everything is cheaper than keeping the list.
  static constexpr std::size_t kMaxRangeChanges = 64;

  void Changed() {
    wholeVersion_ = ++version_;
    rangeChanges_.clear();
  }

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color> colors_;
  std::vector<std::vector<std::uint32_t>> subMeshes_{1};
  Bounds bounds_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
  std::uint64_t wholeVersion_ = 1;
  std::vector<RangeChange> rangeChanges_;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace platform
