#include "platform/physics/mesh_collider.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/physics/built_shape.h"
#include "platform/physics/bullet_math.h"

namespace platform {

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices) {
  const bool whole = indices.size() % 3 == 0;
  const bool inRange =
      std::all_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i < vertices.size(); });
  if (!whole || !inRange) {
    Log::Error(whole ? "MeshCollider: an index points past the vertices; the mesh is left empty"
                     : "MeshCollider: the index count is not a multiple of three; the mesh is left empty",
               Name());
    vertices.clear();
    indices.clear();
  }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // The version is part of the shape key, a float: keep it exact.
  meshVersion_ = (meshVersion_ + 1) % (1u << 24);
  FieldChanged();
}

void MeshCollider::BuildShape(BuiltShape& out, Vector3 scale) const {
  if (convex) {
    if (indices_.empty()) return;
    auto* hull = out.Add<btConvexHullShape>();
    for (Vector3 v : vertices_) hull->addPoint(ToBt(v * scale), false);
    hull->recalcLocalAabb();
    return;
  }
  chunks_.Build(vertices_, indices_, scale, out);
}

}  // namespace platform
