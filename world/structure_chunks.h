// A structure's combined mesh kept in chunks of space in its root's frame. Each chunk combines its
// own plates into its slot of the drawn mesh (a range of its vertices and one of its indices) and
// into one cell of the collider. The damage code marks the chunks whose plates it removes or
// creates; a rebuild with marks recombines, rewrites and re-trees only those, and a rebuild
// without marks rebuilds every chunk and lays the slots out anew, end to end. Both draw the same
// triangles and give the same collider; the drawn mesh after marked rebuilds may hold them in
// another order, with empty triangles where slots have room to spare.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/physics/cell_grid.h"
#include "platform/physics/mesh_chunks.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/mesh.h"

class StructureChunks {
 public:
  // The chunk where the plate stands changes; a plate it does not hold yet joins it. Marks made
  // before the first rebuild are dropped: that rebuild takes every plate.
  void Mark(platform::Transform& plate);
  bool HasMarks() const { return !marked_.empty(); }
  // The structure has doubled or halved since its chunks were cut: only a rebuild of everything
  // cuts them anew.
  bool NeedsRecut() const { return plateCount_ > 2 * cutFor_ || 2 * plateCount_ < cutFor_; }
  bool Empty() const { return chunks_.empty(); }
  int ChunkCount() const { return static_cast<int>(chunks_.size()); }

  // Every chunk from `plates` (the root's plates in child order). An error of the combination is
  // returned; the rest of the mesh is still built.
  std::string RebuildAll(const std::vector<platform::Transform*>& plates, const platform::MeshPtr& cube,
                         platform::Mesh& mesh, platform::MeshCollider& collider);
  // Only the marked chunks, each into its slot of the mesh, then the collider from the chunks.
  std::string RebuildMarked(const platform::MeshPtr& cube, platform::Mesh& mesh, platform::MeshCollider& collider);

 private:
  struct Chunk {
    std::vector<platform::Ref<platform::Transform>> plates;
    std::shared_ptr<platform::Mesh> mesh;
    std::shared_ptr<const platform::MeshPiece> piece;
    platform::Mesh::Slot slot;
    platform::Vector3 lo{0}, hi{0};  // around its vertices
  };

  std::string Combine(Chunk& chunk, const platform::MeshPtr& cube);
  // Every chunk end to end in the mesh, each slot just large enough.
  std::string LayOut(platform::Mesh& mesh);
  // A changed chunk into its slot, or into a new one at the end when it outgrew it; false when the
  // mesh refused it.
  bool Place(Chunk& chunk, platform::Mesh& mesh);
  bool Free(const Chunk& chunk, platform::Mesh& mesh);
  // Whether the mesh is as the last rebuild left it, so that its slots can be written.
  bool SlotsHold(const platform::Mesh& mesh) const;
  // Room to spare is kept until it is as large as what is drawn.
  bool TooMuchRoom(const platform::Mesh& mesh) const;
  void Finish(platform::Mesh& mesh, platform::MeshCollider& collider);

  std::map<std::uint64_t, Chunk> chunks_;
  std::set<std::uint64_t> marked_;
  platform::CellGrid grid_;
  std::size_t cutFor_ = 0;  // plates when the grid was fitted
  std::size_t plateCount_ = 0;
  std::uint64_t slotsIn_ = 0;  // the id of the mesh the slots are in, at this version
  std::uint64_t slotsVersion_ = 0;
};
