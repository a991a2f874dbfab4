#include "platform/physics/mesh_chunks.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "platform/physics/built_shape.h"
#include "platform/physics/bullet_math.h"

namespace platform {

struct MeshChunks::Cell {
  std::uint64_t hash = 0;
  std::shared_ptr<const MeshPiece> piece;  // when made from a piece
  std::vector<Vector3> vertices;
  std::vector<std::int32_t> indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btBvhTriangleMeshShape> shape;

  void MakeShape() {
    mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(std::int32_t)),
        static_cast<int>(vertices.size()), &vertices[0].x, static_cast<int>(sizeof(Vector3)));
    shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
  }
};

// A cell of a mesh in pieces and the child it is in the compound (itself, or scaled).
struct MeshChunks::PieceCell {
  std::shared_ptr<Cell> cell;
  std::unique_ptr<btScaledBvhTriangleMeshShape> scaled;
  btCollisionShape* child = nullptr;
};

struct MeshChunks::PieceShape {
  explicit PieceShape(Vector3 s) : scale(s) {}
  Vector3 scale;
  btCompoundShape compound{true};
  // By piece; each cell holds its piece, so the key stays its own.
  std::unordered_map<const MeshPiece*, PieceCell> cells;
  std::vector<const MeshPiece*> given;  // the pieces of the cells, sorted
};

namespace {

constexpr std::uint64_t kHashFactor = 0x517cc1b727220a95ull;

std::uint64_t HashStep(std::uint64_t h, std::uint64_t word) { return (((h << 5) | (h >> 59)) ^ word) * kHashFactor; }

btTransform NoTransform() {
  btTransform identity;
  identity.setIdentity();
  return identity;
}

}  // namespace

void MeshChunks::CellHash::Add(const Vector3& corner) {
  std::uint32_t bits[3];
  std::memcpy(bits, &corner.x, sizeof(bits));
  a = HashStep(a, (std::uint64_t(bits[0]) << 32) | bits[1]);
  b = HashStep(b, bits[2]);
}

std::uint64_t MeshChunks::CellHash::Value() const { return HashStep(a, b); }

std::shared_ptr<MeshChunks::Cell> MeshChunks::MakeCell(const std::vector<Vector3>& vertices,
                                                       const std::vector<std::uint32_t>& indices,
                                                       const std::vector<std::uint32_t>& triangles,
                                                       std::uint64_t hash) {
  auto cell = std::make_shared<Cell>();
  cell->hash = hash;
  cell->vertices.reserve(triangles.size() * 3);
  cell->indices.reserve(triangles.size() * 3);
  for (std::uint32_t t : triangles) {
    for (std::uint32_t c = 0; c < 3; ++c) {
      cell->indices.push_back(static_cast<std::int32_t>(cell->vertices.size()));
      cell->vertices.push_back(vertices[indices[3 * t + c]]);
    }
  }
  cell->MakeShape();
  return cell;
}

std::shared_ptr<MeshChunks::Cell> MeshChunks::MakeCell(std::shared_ptr<const MeshPiece> piece) {
  auto cell = std::make_shared<Cell>();
  cell->vertices = piece->vertices;
  cell->indices.assign(piece->indices.begin(), piece->indices.end());
  cell->piece = std::move(piece);
  cell->MakeShape();
  return cell;
}

btCollisionShape* MeshChunks::Placed(const std::shared_ptr<Cell>& cell, Vector3 scale, BuiltShape& out) const {
  out.shared.push_back(cell);
  btCollisionShape* shape = cell->shape.get();
  if (scale != Vector3(1)) shape = out.Add<btScaledBvhTriangleMeshShape>(cell->shape.get(), ToBt(scale));
  return shape;
}

void MeshChunks::Join(const std::vector<btCollisionShape*>& shapes, BuiltShape& out) {
  // The compound is the shape itself, so it comes last.
  auto* compound = out.Add<btCompoundShape>(true, static_cast<int>(shapes.size()));
  for (btCollisionShape* shape : shapes) compound->addChildShape(NoTransform(), shape);
}

void MeshChunks::Build(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices, Vector3 scale,
                       BuiltShape& out) {
  const std::size_t triangles = indices.size() / 3;
  lastRebuilt_ = 0;
  pieceShape_.reset();
  if (triangles == 0) {
    cells_.clear();
    grid_ = CellGrid();  // the next mesh chooses its cells afresh
    return;
  }
  // Re-cut everything only when the mesh has grown or shrunk a lot since the size was chosen.
  if (grid_.Empty() || triangles > 2 * sizedFor_ || 2 * triangles < sizedFor_) {
    grid_ = CellGrid::Fit(vertices, triangles, kTrianglesPerCell);
    sizedFor_ = triangles;
    cells_.clear();
  }
  for (auto& [key, bucket] : buckets_) {
    bucket.triangles.clear();
    bucket.hash = CellHash();
  }
  // Neighbouring triangles mostly fall in one of two cells (a plate's twelve, split at most by a
  // cell border): the last two cells are remembered.
  std::uint64_t keys[2] = {0, 0};
  Bucket* recent[2] = {nullptr, nullptr};
  for (std::uint32_t t = 0; t < triangles; ++t) {
    const Vector3& p0 = vertices[indices[3 * t]];
    const Vector3& p1 = vertices[indices[3 * t + 1]];
    const Vector3& p2 = vertices[indices[3 * t + 2]];
    const std::uint64_t key = grid_.KeyOf((p0 + p1 + p2) * (1.0f / 3.0f));
    if (!recent[0] || key != keys[0]) {
      if (recent[1] && key == keys[1]) {
        std::swap(keys[0], keys[1]);
        std::swap(recent[0], recent[1]);
      } else {
        keys[1] = keys[0];
        recent[1] = recent[0];
        keys[0] = key;
        recent[0] = &buckets_[key];
      }
    }
    Bucket* last = recent[0];
    last->triangles.push_back(t);
    last->hash.Add(p0);
    last->hash.Add(p1);
    last->hash.Add(p2);
  }
  std::erase_if(buckets_, [](const auto& entry) { return entry.second.triangles.empty(); });
  std::erase_if(cells_, [this](const auto& entry) { return !buckets_.count(entry.first); });

  std::vector<btCollisionShape*> shapes;
  shapes.reserve(buckets_.size());
  for (const auto& [key, bucket] : buckets_) {
    const std::uint64_t hash = bucket.hash.Value();
    std::shared_ptr<Cell>& cell = cells_[key];
    if (!cell || cell->hash != hash) {
      cell = MakeCell(vertices, indices, bucket.triangles, hash);
      ++lastRebuilt_;
    }
    shapes.push_back(Placed(cell, scale, out));
  }
  Join(shapes, out);
}

void MeshChunks::Build(const MeshPieces& pieces, Vector3 scale, BuiltShape& out) {
  lastRebuilt_ = 0;
  cells_.clear();
  buckets_.clear();
  grid_ = CellGrid();
  // Sorted, not hashed: a structure gives hundreds of pieces each time, nearly all of them kept,
  // and the pieces that went or came are what two sorted lists differ by.
  std::vector<const MeshPiece*> given;
  given.reserve(pieces.size());
  for (const std::shared_ptr<const MeshPiece>& piece : pieces) {
    if (piece && !piece->indices.empty()) given.push_back(piece.get());
  }
  std::sort(given.begin(), given.end());
  given.erase(std::unique(given.begin(), given.end()), given.end());
  const std::vector<const MeshPiece*> none;
  const std::vector<const MeshPiece*>& before = pieceShape_ ? pieceShape_->given : none;
  std::vector<const MeshPiece*> gone, came;
  std::set_difference(before.begin(), before.end(), given.begin(), given.end(), std::back_inserter(gone));
  std::set_difference(given.begin(), given.end(), before.begin(), before.end(), std::back_inserter(came));
  // Bullet looks through every child for each one it removes: when most go, or the scale changes
  // every child, a new compound takes the cells that stay.
  if (!pieceShape_ || pieceShape_->scale != scale || 2 * gone.size() > pieceShape_->cells.size()) {
    std::shared_ptr<PieceShape> old = std::move(pieceShape_);
    pieceShape_ = std::make_shared<PieceShape>(scale);
    if (old && old->scale == scale) {
      for (auto& [piece, placed] : old->cells) {
        if (!std::binary_search(given.begin(), given.end(), piece)) continue;
        pieceShape_->compound.addChildShape(NoTransform(), placed.child);
        pieceShape_->cells.emplace(piece, std::move(placed));
      }
    }
  } else {
    for (const MeshPiece* piece : gone) {
      auto found = pieceShape_->cells.find(piece);
      pieceShape_->compound.removeChildShape(found->second.child);
      pieceShape_->cells.erase(found);
    }
  }
  PieceShape& shape = *pieceShape_;
  shape.given = std::move(given);
  // The cells kept are those of the given pieces that were there before, unless none were kept.
  const std::vector<const MeshPiece*>& lacking = shape.cells.empty() ? shape.given : came;
  for (const std::shared_ptr<const MeshPiece>& piece : pieces) {
    if (!piece || !std::binary_search(lacking.begin(), lacking.end(), piece.get()) || shape.cells.count(piece.get())) {
      continue;
    }
    PieceCell& placed = shape.cells[piece.get()];
    placed.cell = MakeCell(piece);
    placed.child = placed.cell->shape.get();
    if (scale != Vector3(1)) {
      placed.scaled = std::make_unique<btScaledBvhTriangleMeshShape>(placed.cell->shape.get(), ToBt(scale));
      placed.child = placed.scaled.get();
    }
    shape.compound.addChildShape(NoTransform(), placed.child);
    ++lastRebuilt_;
  }
  if (shape.cells.empty()) return;
  out.shared.push_back(pieceShape_);
  out.kept = &shape.compound;
}

int MeshChunks::CellCount() const {
  return static_cast<int>(cells_.size() + (pieceShape_ ? pieceShape_->cells.size() : 0));
}

}  // namespace platform
