#include "world/structure_chunks.h"

#include "platform/object/game_object.h"
#include "platform/render/combine_meshes.h"

namespace {

// A plate's matrix relative to its root, as if the root stood at the origin, unturned and unscaled.
platform::Matrix4x4 LocalMatrix(const platform::Transform& t) {
  return glm::translate(platform::Matrix4x4(1), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
         glm::scale(platform::Matrix4x4(1), t.LocalScale());
}

constexpr std::size_t kCubeTriangles = 12;

}  // namespace

void StructureChunks::Mark(platform::Transform& plate) {
  if (grid_.Empty()) return;
  const std::uint64_t key = grid_.KeyOf(plate.LocalPosition());
  marked_.insert(key);
  Chunk& chunk = chunks_[key];
  const platform::Ref<platform::Transform> ref(plate);
  for (const auto& held : chunk.plates) {
    if (held == ref) return;
  }
  chunk.plates.push_back(ref);
  ++plateCount_;
}

std::string StructureChunks::RebuildAll(const std::vector<platform::Transform*>& plates,
                                        const platform::MeshPtr& cube, platform::Mesh& mesh,
                                        platform::MeshCollider& collider) {
  // The grid is kept until the structure doubles or halves, so a rebuild of everything cuts the
  // plates as the marked rebuilds before it did.
  plateCount_ = plates.size();
  if (grid_.Empty() || NeedsRecut()) {
    std::vector<platform::Vector3> centres;
    centres.reserve(plates.size());
    for (const platform::Transform* plate : plates) centres.push_back(plate->LocalPosition());
    grid_ = platform::CellGrid::Fit(centres, plates.size() * kCubeTriangles, platform::MeshChunks::kTrianglesPerCell);
    cutFor_ = plates.size();
  }
  chunks_.clear();
  marked_.clear();
  for (platform::Transform* plate : plates) chunks_[grid_.KeyOf(plate->LocalPosition())].plates.emplace_back(*plate);
  std::string error;
  for (auto& [key, chunk] : chunks_) {
    std::string failed = Combine(chunk, cube);
    if (error.empty()) error = std::move(failed);
  }
  std::string joined = Join(mesh, collider);
  return error.empty() ? joined : error;
}

std::string StructureChunks::RebuildMarked(const platform::MeshPtr& cube, platform::Mesh& mesh,
                                           platform::MeshCollider& collider) {
  std::string error;
  for (std::uint64_t key : marked_) {
    auto found = chunks_.find(key);
    if (found == chunks_.end()) continue;
    Chunk& chunk = found->second;
    plateCount_ -= std::erase_if(chunk.plates, [](const platform::Ref<platform::Transform>& plate) {
      return !plate || plate->gameObject().IsBeingDestroyed();
    });
    if (chunk.plates.empty()) {
      chunks_.erase(found);
      continue;
    }
    std::string failed = Combine(chunk, cube);
    if (error.empty()) error = std::move(failed);
  }
  marked_.clear();
  std::string joined = Join(mesh, collider);
  return error.empty() ? joined : error;
}

std::string StructureChunks::Combine(Chunk& chunk, const platform::MeshPtr& cube) {
  std::vector<platform::CombineInstance> entries;
  entries.reserve(chunk.plates.size());
  for (const auto& plate : chunk.plates) entries.push_back({cube, 0, LocalMatrix(*plate)});
  chunk.mesh = std::make_shared<platform::Mesh>();
  const platform::CombineResult result = platform::CombineMeshes(*chunk.mesh, entries, true, true);
  auto piece = std::make_shared<platform::MeshPiece>();
  piece->vertices = chunk.mesh->Vertices();
  piece->indices = chunk.mesh->Triangles(0);
  chunk.piece = std::move(piece);
  return result.error;
}

std::string StructureChunks::Join(platform::Mesh& mesh, platform::MeshCollider& collider) {
  std::vector<platform::CombineInstance> parts;
  platform::MeshPieces pieces;
  parts.reserve(chunks_.size());
  pieces.reserve(chunks_.size());
  for (const auto& [key, chunk] : chunks_) {
    parts.push_back({chunk.mesh, 0, platform::Matrix4x4(1)});
    pieces.push_back(chunk.piece);
  }
  const platform::CombineResult result = platform::CombineMeshes(mesh, parts, true, false);
  collider.SetMesh(std::move(pieces));
  return result.error;
}
