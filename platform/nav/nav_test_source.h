// Test geometry: boxes given as triangles the way the game's colliders give them, wound clockwise
// seen from outside in the left-handed frame.
#pragma once

#include <vector>

#include "platform/nav/nav_geometry_source.h"

namespace platform {

class NavTestSource : public NavGeometrySource {
 public:
  struct Piece {
    const Transform* owner = nullptr;
    int layer = 0;
    bool trigger = false;
    bool active = true;
    std::vector<Vector3> vertices;
    std::vector<int> indices;
  };

  Piece& AddBox(Vector3 center, Vector3 size, Quaternion rotation = Quaternion(1, 0, 0, 0),
                const Transform* owner = nullptr) {
    Piece& piece = pieces.emplace_back();
    piece.owner = owner;
    const Vector3 half = size * 0.5f;
    // Per face: outward normal n and axes u, v with cross(u, v) = n, which is clockwise seen from
    // outside when X is right, Y up and Z forward.
    const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const Vector3 faces[6][3] = {{x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}};
    for (const auto& face : faces) {
      auto corner = [&](float a, float b) {
        return center + rotation * ((face[0] + a * face[1] + b * face[2]) * half);
      };
      const int base = static_cast<int>(piece.vertices.size());
      piece.vertices.insert(piece.vertices.end(), {corner(-1, -1), corner(1, -1), corner(-1, 1), corner(1, 1)});
      piece.indices.insert(piece.indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    }
    return piece;
  }

  void ForEachGeometry(const std::function<void(const NavGeometry&)>& visit) const override {
    for (const Piece& p : pieces) visit(NavGeometry{p.owner, p.layer, p.trigger, p.active, p.vertices, p.indices});
  }

  std::vector<Piece> pieces;
};

}  // namespace platform
