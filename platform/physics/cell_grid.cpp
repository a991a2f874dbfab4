#include "platform/physics/cell_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Cell coordinates are kept within 21 bits each, so three fit one key.
constexpr int kCoordinateLimit = (1 << 20) - 1;

}  // namespace

CellGrid CellGrid::Fit(const std::vector<Vector3>& points, std::size_t items, std::size_t perCell) {
  CellGrid grid;
  if (points.empty()) return grid;
  Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vector3& v : points) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  const Vector3 margin = Vector3(1e-3f) + glm::max(glm::abs(lo), glm::abs(hi)) * 1e-5f;
  const Vector3 extent = glm::max(hi - lo, Vector3(0)) + 2.0f * margin;
  const double wanted = std::max<double>(1.0, static_cast<double>(items) / static_cast<double>(perCell));
  auto cellsOn = [&](int axis, float size) { return std::max(1.0, std::ceil(static_cast<double>(extent[axis]) / size)); };
  auto cellsAt = [&](float size) { return cellsOn(0, size) * cellsOn(1, size) * cellsOn(2, size); };
  float size = 4096;
  while (size > 0.125f && cellsAt(size * 0.5f) <= wanted) size *= 0.5f;
  grid.size_ = size;
  // Centred on the bounds, so the margin is left on both sides of each axis.
  for (int a = 0; a < 3; ++a) {
    grid.origin_[a] = (lo[a] + hi[a]) * 0.5f - static_cast<float>(cellsOn(a, size)) * size * 0.5f;
  }
  return grid;
}

std::uint64_t CellGrid::KeyOf(Vector3 point) const {
  std::uint64_t key = 0;
  const float inverse = 1.0f / size_;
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

}  // namespace platform
