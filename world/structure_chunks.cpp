/*
 * Turns a structure's plates into one drawn mesh and a collider made of pieces, redoing only the
 * cells that damage touched where it can. A full rebuild has to come first: it fits the grid,
 * without which marks are ignored, and sorts the plates into chunks. After that, marks collect
 * cell keys, and a marked rebuild drops dead plates, recombines those chunks and writes them into
 * their slots, or lays out the whole mesh again when the slots cannot be used. Both rebuilds end
 * by recording the mesh's id and version, which the next marked rebuild compares before it trusts
 * the slots.
 */
#include "world/structure_chunks.h"

#include "platform/object/game_object.h"
#include "platform/render/combine_meshes.h"

namespace {

// A plate's matrix relative to its root, as if the root stood at the origin, unturned and unscaled.
platform::Matrix4x4 LocalMatrix(const platform::Transform& t) {
  // Applied from right to left: a vertex is scaled, then turned, then moved. In another order the
  // scale would also stretch the offset or skew a turned plate.
  return glm::translate(platform::Matrix4x4(1), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
         glm::scale(platform::Matrix4x4(1), t.LocalScale());
}

// Six faces of two triangles each, so 10 plates count as 120 triangles when the grid is fitted.
constexpr std::size_t kCubeTriangles = 12;

}  // namespace

void StructureChunks::Mark(platform::Transform& plate) {
  if (grid_.Empty()) return;
  const std::uint64_t key = grid_.KeyOf(plate.LocalPosition());
  // Marked before the search below, so a plate the chunk already holds, such as one about to be
  // removed, still causes a rebuild. The search keeps a plate from being drawn and counted twice.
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
  // A grid cut for 100 plates is kept from 50 to 200 and fitted again at 49 or 201.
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
    // The first error is kept and the loop goes on, so one failing chunk does not stop the others.
    if (error.empty()) error = std::move(failed);
  }
  std::string laid = LayOut(mesh);
  Finish(mesh, collider);
  return error.empty() ? laid : error;
}

std::string StructureChunks::RebuildMarked(const platform::MeshPtr& cube, platform::Mesh& mesh,
                                           platform::MeshCollider& collider) {
  // Once this turns false, no more slots are written, but the chunks are still recombined, because
  // the full layout below reads every chunk's mesh.
  bool inPlace = SlotsHold(mesh);
  std::string error;
  for (std::uint64_t key : marked_) {
    auto found = chunks_.find(key);
    if (found == chunks_.end()) continue;
    Chunk& chunk = found->second;
    // The count falls by the number erased, which keeps the test for a recut correct. Combining
    // dereferences each plate, so dead ones must go first.
    plateCount_ -= std::erase_if(chunk.plates, [](const platform::Ref<platform::Transform>& plate) {
      return !plate || plate->gameObject().IsBeingDestroyed();
    });
    if (chunk.plates.empty()) {
      // The slot is emptied before the chunk is erased, since its range is known only from the
      // chunk.
      inPlace = inPlace && Free(chunk, mesh);
      chunks_.erase(found);
      continue;
    }
    std::string failed = Combine(chunk, cube);
    if (error.empty()) error = std::move(failed);
    inPlace = inPlace && Place(chunk, mesh);
  }
  marked_.clear();
  std::string laid = inPlace && !TooMuchRoom(mesh) ? std::string() : LayOut(mesh);
  Finish(mesh, collider);
  return error.empty() ? laid : error;
}

std::string StructureChunks::Combine(Chunk& chunk, const platform::MeshPtr& cube) {
  std::vector<platform::CombineInstance> entries;
  entries.reserve(chunk.plates.size());
  for (const auto& plate : chunk.plates) entries.push_back({cube, 0, LocalMatrix(*plate)});
  chunk.mesh = std::make_shared<platform::Mesh>();
  const platform::CombineResult result = platform::CombineMeshes(*chunk.mesh, entries, true, true);
  const auto& vertices = chunk.mesh->Vertices();
  // Starts from a real vertex; starting from zero would stretch the box to the origin. A chunk
  // without vertices gets a point at zero.
  chunk.lo = chunk.hi = vertices.empty() ? platform::Vector3(0) : vertices[0];
  for (const platform::Vector3& v : vertices) {
    chunk.lo = glm::min(chunk.lo, v);
    chunk.hi = glm::max(chunk.hi, v);
  }
  // A new piece is made each time instead of changing the old one, which the collider was handed
  // too. Unmarked chunks pass on the same pointer as before.
  auto piece = std::make_shared<platform::MeshPiece>();
  piece->vertices = vertices;
  piece->indices = chunk.mesh->Triangles(0);
  chunk.piece = std::move(piece);
  return result.error;
}

std::string StructureChunks::LayOut(platform::Mesh& mesh) {
  std::vector<platform::CombineInstance> parts;
  parts.reserve(chunks_.size());
  std::size_t vertex = 0, index = 0;
  // Slots and parts follow the same key order, so each slot matches where its part lands. If the
  // first chunk has 48 vertices and 72 indices, the second slot starts at vertex 48 and index 72.
  for (auto& [key, chunk] : chunks_) {
    parts.push_back({chunk.mesh, 0, platform::Matrix4x4(1)});
    const std::size_t vertices = static_cast<std::size_t>(chunk.mesh->VertexCount());
    chunk.slot = {vertex, vertices, index, chunk.mesh->IndexCount()};
    vertex += vertices;
    index += chunk.slot.indexCount;
  }
  return platform::CombineMeshes(mesh, parts, true, false).error;
}

bool StructureChunks::Place(Chunk& chunk, platform::Mesh& mesh) {
  const std::size_t vertices = static_cast<std::size_t>(chunk.mesh->VertexCount());
  const std::size_t indices = chunk.mesh->IndexCount();
  if (vertices > chunk.slot.vertexCount || indices > chunk.slot.indexCount) {
    // Outgrown: the old slot is emptied, and the new one at the end has room for the chunk to grow
    // by half again before it moves once more.
    if (!Free(chunk, mesh)) return false;
    // Starts at the mesh's current end, so it overlaps no other slot. A chunk of 48 vertices and
    // 72 indices reserves 72 and 108.
    chunk.slot = {static_cast<std::size_t>(mesh.VertexCount()), vertices + vertices / 2, mesh.IndexCount(),
                  indices + indices / 2};
  }
  return mesh.WritePart(*chunk.mesh, chunk.slot);
}

bool StructureChunks::Free(const Chunk& chunk, platform::Mesh& mesh) {
  // Writing an empty mesh blanks the range. A slot without indices draws nothing and needs no
  // write.
  return chunk.slot.indexCount == 0 || mesh.WritePart(platform::Mesh(), chunk.slot);
}

bool StructureChunks::SlotsHold(const platform::Mesh& mesh) const {
  // The id rules out another mesh, and the version rules out changes made since the last rebuild;
  // in either case the stored ranges could point at the wrong data.
  return slotsIn_ == mesh.Id() && slotsVersion_ == mesh.Version() && mesh.SubMeshCount() == 1;
}

bool StructureChunks::TooMuchRoom(const platform::Mesh& mesh) const {
  std::size_t vertices = 0, indices = 0;
  for (const auto& [key, chunk] : chunks_) {
    vertices += static_cast<std::size_t>(chunk.mesh->VertexCount());
    indices += chunk.mesh->IndexCount();
  }
  // With 1000 vertices in use, a mesh of 2001 is laid out anew. When no chunks are left, any
  // remaining vertex is enough, so the mesh ends up empty.
  return static_cast<std::size_t>(mesh.VertexCount()) > 2 * vertices || mesh.IndexCount() > 2 * indices;
}

void StructureChunks::Finish(platform::Mesh& mesh, platform::MeshCollider& collider) {
  platform::MeshPieces pieces;
  pieces.reserve(chunks_.size());
  platform::Vector3 lo(0), hi(0);
  bool first = true;
  for (const auto& [key, chunk] : chunks_) {
    pieces.push_back(chunk.piece);
    lo = first ? chunk.lo : glm::min(lo, chunk.lo);
    hi = first ? chunk.hi : glm::max(hi, chunk.hi);
    first = false;
  }
  mesh.SetBounds(chunks_.empty() ? platform::Bounds() : platform::Bounds::FromMinMax(lo, hi));
  collider.SetMesh(std::move(pieces));
  // Read last, so the recorded version includes the change of bounds above.
  slotsIn_ = mesh.Id();
  slotsVersion_ = mesh.Version();
}
