#include "platform/physics/mesh_chunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "platform/physics/built_shape.h"
#include "platform/physics/bullet_math.h"

namespace platform {

struct MeshChunks::Cell {
  std::uint64_t hash = 0;
  std::vector<Vector3> vertices;
  std::vector<std::int32_t> indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

namespace {

// Cell coordinates are kept within 21 bits each, so three fit one key.
constexpr int kCoordinateLimit = (1 << 20) - 1;

constexpr std::uint64_t kHashFactor = 0x517cc1b727220a95ull;

std::uint64_t HashStep(std::uint64_t h, std::uint64_t word) { return (((h << 5) | (h >> 59)) ^ word) * kHashFactor; }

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
  cell->mesh = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(triangles.size()), cell->indices.data(), 3 * static_cast<int>(sizeof(std::int32_t)),
      static_cast<int>(cell->vertices.size()), &cell->vertices[0].x, static_cast<int>(sizeof(Vector3)));
  cell->shape = std::make_unique<btBvhTriangleMeshShape>(cell->mesh.get(), true);
  return cell;
}

void MeshChunks::ChooseCellSize(const std::vector<Vector3>& vertices, std::size_t triangles) {
  Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vector3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // The grid reaches a little beyond the mesh's bounds on every side: a face lying on a side of the
  // bounds (a wall's front and back) has its triangle centres rounded to either side of that plane,
  // and must not get a layer of cells of its own.
  const Vector3 margin = Vector3(1e-3f) + glm::max(glm::abs(lo), glm::abs(hi)) * 1e-5f;
  const Vector3 extent = glm::max(hi - lo, Vector3(0)) + 2.0f * margin;
  const double wanted = std::max<double>(1.0, static_cast<double>(triangles) / kTrianglesPerCell);
  auto cellsOn = [&](int axis, float size) { return std::max(1.0, std::ceil(static_cast<double>(extent[axis]) / size)); };
  auto cellsAt = [&](float size) { return cellsOn(0, size) * cellsOn(1, size) * cellsOn(2, size); };
  float size = 4096;
  while (size > 0.125f && cellsAt(size * 0.5f) <= wanted) size *= 0.5f;
  cellSize_ = size;
  // Centred on the bounds, so the margin is left on both sides of each axis.
  for (int a = 0; a < 3; ++a) origin_[a] = (lo[a] + hi[a]) * 0.5f - static_cast<float>(cellsOn(a, size)) * size * 0.5f;
  sizedFor_ = triangles;
}

std::uint64_t MeshChunks::CellOf(Vector3 point) const {
  std::uint64_t key = 0;
  const float inverse = 1.0f / cellSize_;
  for (int a = 0; a < 3; ++a) {
    const float scaled = (point[a] - origin_[a]) * inverse;
    // Runs for every triangle of every rebuild: a truncation corrected downwards, not a library
    // floor; out-of-range and NaN coordinates (both comparisons false) go to the edge.
    int c = -kCoordinateLimit;
    if (scaled >= -float(kCoordinateLimit) && scaled <= float(kCoordinateLimit)) {
      c = static_cast<int>(scaled);
      if (scaled < static_cast<float>(c)) --c;
    } else if (scaled > 0) {
      c = kCoordinateLimit;
    }
    key = (key << 21) | (static_cast<std::uint64_t>(c + kCoordinateLimit) & 0x1FFFFF);
  }
  return key;
}

void MeshChunks::Build(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices, Vector3 scale,
                       BuiltShape& out) {
  const std::size_t triangles = indices.size() / 3;
  lastRebuilt_ = 0;
  if (triangles == 0) {
    cells_.clear();
    cellSize_ = 0;  // the next mesh chooses its cells afresh
    return;
  }
  // Re-cut everything only when the mesh has grown or shrunk a lot since the size was chosen.
  if (cellSize_ == 0 || triangles > 2 * sizedFor_ || 2 * triangles < sizedFor_) {
    ChooseCellSize(vertices, triangles);
    cells_.clear();
  }
  for (auto& [key, bucket] : buckets_) {
    bucket.triangles.clear();
    bucket.hash = CellHash();
  }
  // Neighbouring triangles mostly fall in one of two cells (a plate's twelve, split at most by a
  // cell border through its thickness): the last two cells are remembered.
  std::uint64_t keys[2] = {0, 0};
  Bucket* recent[2] = {nullptr, nullptr};
  for (std::uint32_t t = 0; t < triangles; ++t) {
    const Vector3& p0 = vertices[indices[3 * t]];
    const Vector3& p1 = vertices[indices[3 * t + 1]];
    const Vector3& p2 = vertices[indices[3 * t + 2]];
    const std::uint64_t key = CellOf((p0 + p1 + p2) * (1.0f / 3.0f));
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
    out.shared.push_back(cell);
    btCollisionShape* shape = cell->shape.get();
    if (scale != Vector3(1)) shape = out.Add<btScaledBvhTriangleMeshShape>(cell->shape.get(), ToBt(scale));
    shapes.push_back(shape);
  }
  // The compound is the shape itself, so it comes last.
  auto* compound = out.Add<btCompoundShape>(true, static_cast<int>(shapes.size()));
  btTransform identity;
  identity.setIdentity();
  for (btCollisionShape* shape : shapes) compound->addChildShape(identity, shape);
}

}  // namespace platform
