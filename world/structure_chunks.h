// A structure's combined mesh kept in chunks of space in its root's frame. Each chunk combines its
// own plates into its part of the drawn mesh and into one cell of the collider. The damage code
// marks the chunks whose plates it removes or creates; a rebuild with marks recombines and
// re-trees only those, and a rebuild without marks rebuilds every chunk. Both give the same mesh
// and collider: chunks in key order, each chunk's plates in child order.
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
  // Only the marked chunks, then the whole mesh and collider from the chunks.
  std::string RebuildMarked(const platform::MeshPtr& cube, platform::Mesh& mesh, platform::MeshCollider& collider);

 private:
  struct Chunk {
    std::vector<platform::Ref<platform::Transform>> plates;
    std::shared_ptr<platform::Mesh> mesh;
    std::shared_ptr<const platform::MeshPiece> piece;
  };

  std::string Combine(Chunk& chunk, const platform::MeshPtr& cube);
  std::string Join(platform::Mesh& mesh, platform::MeshCollider& collider);

  std::map<std::uint64_t, Chunk> chunks_;
  std::set<std::uint64_t> marked_;
  platform::CellGrid grid_;
  std::size_t cutFor_ = 0;  // plates when the grid was fitted
  std::size_t plateCount_ = 0;
};
