/*
 * Checks a mesh given whole or in pieces, keeps it, and makes its Bullet shape when BuildShape is
 * called. pieces_ decides which form counts: while it is empty the flat arrays are the mesh,
 * otherwise they are only a copy that Joined fills when Vertices or Indices is first asked for.
 * Both setters step the version in the shape key before they call FieldChanged.
 */
#include "platform/physics/mesh_collider.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/physics/built_shape.h"
#include "platform/physics/bullet_math.h"

namespace platform {
namespace {

// The reason a mesh breaks the rules, or none.
const char* MeshFault(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices) {
  // An empty mesh passes both tests and is no fault.
  if (indices.size() % 3 != 0) return "MeshCollider: the index count is not a multiple of three";
  const bool inRange =
      std::all_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i < vertices.size(); });
  return inRange ? nullptr : "MeshCollider: an index points past the vertices";
}

}  // namespace

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices) {
  if (const char* fault = MeshFault(vertices, indices)) {
    Log::Error(std::string(fault) + "; the mesh is left empty", Name());
    vertices.clear();
    indices.clear();
  }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  pieces_.clear();
  joined_ = true;
  // The version is part of the shape key, a float: keep it exact.
  meshVersion_ = (meshVersion_ + 1) % (1u << 24);
  FieldChanged();
}

void MeshCollider::SetMesh(MeshPieces pieces) {
  // Pieces given before were checked then. Sorted, not hashed: a structure gives hundreds each time.
  std::vector<const MeshPiece*> known;
  // The old pieces stay alive in pieces_ until the filtering is done, so a new piece cannot share
  // an address with one in this list.
  known.reserve(pieces_.size());
  for (const auto& piece : pieces_) known.push_back(piece.get());
  std::sort(known.begin(), known.end());
  std::erase_if(pieces, [&](const std::shared_ptr<const MeshPiece>& piece) {
    // A null piece is dropped without a log line, and a known one is kept without another check.
    if (!piece || std::binary_search(known.begin(), known.end(), piece.get())) return !piece;
    const char* fault = MeshFault(piece->vertices, piece->indices);
    if (fault) Log::Error(std::string(fault) + "; the piece is left out", Name());
    return fault != nullptr;
  });
  pieces_ = std::move(pieces);
  vertices_.clear();
  indices_.clear();
  joined_ = pieces_.empty();
  meshVersion_ = (meshVersion_ + 1) % (1u << 24);
  FieldChanged();
}

const std::vector<Vector3>& MeshCollider::Vertices() const {
  Joined();
  return vertices_;
}

const std::vector<std::uint32_t>& MeshCollider::Indices() const {
  Joined();
  return indices_;
}

void MeshCollider::Joined() const {
  if (joined_) return;
  for (const auto& piece : pieces_) {
    // After a piece of four vertices `first` is 4, so index 2 of the next piece becomes 6.
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), piece->vertices.begin(), piece->vertices.end());
    for (std::uint32_t i : piece->indices) indices_.push_back(first + i);
  }
  joined_ = true;
}

void MeshCollider::BuildShape(BuiltShape& out, Vector3 scale) const {
  if (convex) {
    // No triangles means no shape in `out`, even if there are vertices.
    if (Indices().empty()) return;
    auto* hull = out.Add<btConvexHullShape>();
    // `false` puts off the bounds update, so it runs once after the last point.
    for (Vector3 v : Vertices()) hull->addPoint(ToBt(v * scale), false);
    hull->recalcLocalAabb();
    return;
  }
  if (!pieces_.empty()) {
    chunks_.Build(pieces_, scale, out);
  } else {
    chunks_.Build(vertices_, indices_, scale, out);
  }
}

}  // namespace platform
