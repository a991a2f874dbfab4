// A triangle mesh cut into cubic cells of space, each cell its own small Bullet mesh with its own
// tree. Setting a changed mesh rebuilds only the cells whose triangles changed, so a hit on a
// large structure costs what the hit touched, not the whole structure. A mesh given already in
// pieces (a structure's chunks) makes one cell of each piece and keeps the cells of pieces it had.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/math.h"
#include "platform/physics/cell_grid.h"

class btCollisionShape;

namespace platform {

struct BuiltShape;

// One piece of a mesh given in pieces of space. A piece is not changed once given: a changed part
// of the mesh is a new piece.
struct MeshPiece {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
};
using MeshPieces = std::vector<std::shared_ptr<const MeshPiece>>;

class MeshChunks {
 public:
  // A cell holds about this many triangles when the cell size is chosen.
  static constexpr std::size_t kTrianglesPerCell = 128;

  // Fills `out` with the mesh at `scale`: a compound of every cell's shape. Indices are checked
  // by the caller.
  void Build(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices, Vector3 scale,
             BuiltShape& out);
  // The same for a mesh in pieces: one cell a piece, in one compound kept from build to build and
  // changed in place, so a build costs the pieces that changed.
  void Build(const MeshPieces& pieces, Vector3 scale, BuiltShape& out);

  int CellCount() const;
  // Cells whose shape the last Build had to make anew.
  int LastRebuilt() const { return lastRebuilt_; }
  float CellSize() const { return grid_.CellSize(); }

 private:
  struct Cell;
  // Two independent multiply-rotate lanes: cheap enough to run over every corner of a large
  // structure on each rebuild, and any change of a position or of the order changes the result.
  struct CellHash {
    std::uint64_t a = 0, b = 0;
    void Add(const Vector3& corner);
    std::uint64_t Value() const;
  };
  // The triangles of one cell in the mesh being built, and the hash of their corners.
  struct Bucket {
    std::vector<std::uint32_t> triangles;
    CellHash hash;
  };

  static std::shared_ptr<Cell> MakeCell(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices,
                                        const std::vector<std::uint32_t>& triangles, std::uint64_t hash);
  static std::shared_ptr<Cell> MakeCell(std::shared_ptr<const MeshPiece> piece);
  static void Join(const std::vector<btCollisionShape*>& shapes, BuiltShape& out);
  btCollisionShape* Placed(const std::shared_ptr<Cell>& cell, Vector3 scale, BuiltShape& out) const;

  std::unordered_map<std::uint64_t, std::shared_ptr<Cell>> cells_;
  // The triangles of each cell in the mesh being built; kept to reuse its memory.
  std::unordered_map<std::uint64_t, Bucket> buckets_;
  CellGrid grid_;
  std::size_t sizedFor_ = 0;  // triangles when the cell size was chosen
  struct PieceCell;
  struct PieceShape;
  // The compound of a mesh in pieces and its cells; none for a mesh given whole.
  std::shared_ptr<PieceShape> pieceShape_;
  int lastRebuilt_ = 0;
};

}  // namespace platform
