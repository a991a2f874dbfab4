// A collider from a triangle list. Concave meshes suit static colliders (and kinematic bodies);
// `convex` wraps the vertices in their hull, which moving bodies need. Setting the mesh again
// rebuilds the shape at the next physics step or query. A concave mesh is held in cells of space
// (MeshChunks): setting a mesh that differs in a few places rebuilds only the cells that changed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/mesh_chunks.h"

namespace platform {

class MeshCollider : public Collider {
 public:
  Watched<bool> convex{this, false};

  // Indices come in threes; out-of-range indices or a count that is not a multiple of three
  // make the mesh empty, with a log line.
  void SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices);
  // The mesh in pieces of space, each its own cell: pieces given before keep their cells, so only
  // new pieces are built. A piece that breaks the rules above is left out, with a log line.
  void SetMesh(MeshPieces pieces);
  // The whole mesh; for a mesh in pieces, the pieces one after another.
  const std::vector<Vector3>& Vertices() const;
  const std::vector<std::uint32_t>& Indices() const;

  ShapeKey Key() const override { return {static_cast<float>(meshVersion_), convex ? 1.0f : 0.0f, 0, 0, 0, 0}; }
  void BuildShape(BuiltShape& out, Vector3 scale) const override;
  Vector3 Offset(Vector3) const override { return Vector3(0); }
  // The cells of the concave shape as last built.
  const MeshChunks& Chunks() const { return chunks_; }

 private:
  void Joined() const;

  mutable std::vector<Vector3> vertices_;
  mutable std::vector<std::uint32_t> indices_;
  MeshPieces pieces_;
  mutable bool joined_ = true;  // the flat arrays hold the pieces
  std::uint32_t meshVersion_ = 0;
  // Kept across builds: the cells are reused while their triangles stay the same.
  mutable MeshChunks chunks_;
};

}  // namespace platform
