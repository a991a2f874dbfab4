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
  // Smooth normals: each vertex gets the area-weighted average of its triangles' normals.
  void RecalculateNormals();
  void Clear();

  // Unique for the process's lifetime; with Version it tells the GPU side when to upload again.
  std::uint64_t Id() const { return id_; }
  std::uint64_t Version() const { return version_; }

 private:
  void Changed() { ++version_; }

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color> colors_;
  std::vector<std::vector<std::uint32_t>> subMeshes_{1};
  Bounds bounds_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace platform
