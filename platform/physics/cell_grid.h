// A grid of cubic cells of space fitted to a set of points: the cell size is a power of two chosen
// for a wanted number of cells, and the grid reaches a little beyond the points' bounds on every
// side, so points lying on a side of the bounds (a wall's front and back faces) do not get a layer
// of cells of their own when rounding puts them a hair outside.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/math.h"

namespace platform {

class CellGrid {
 public:
  CellGrid() = default;
  // Cells for about `items` / `perCell` of them over the points' bounds.
  static CellGrid Fit(const std::vector<Vector3>& points, std::size_t items, std::size_t perCell);

  bool Empty() const { return size_ == 0; }
  float CellSize() const { return size_; }
  // The key of the cell holding the point; coordinates beyond the grid's reach go to its edge.
  std::uint64_t KeyOf(Vector3 point) const;

 private:
  float size_ = 0;
  Vector3 origin_{0};
};

}  // namespace platform
