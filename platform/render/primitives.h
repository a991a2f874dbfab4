// Procedural meshes. Front faces wind clockwise seen from outside, as the renderer expects.
#pragma once

#include <optional>
#include <string_view>

#include "platform/render/mesh.h"

namespace platform {

class Primitives {
 public:
  // A 1 m cube centred on the origin, 4 vertices a face so each face has flat normals.
  static MeshPtr Cube();
  // A 10 x 10 m plane facing +Y, split into segments x segments quads.
  static MeshPtr Plane(int segments = 10);
  // Diameter 1 m.
  static MeshPtr Sphere(int longitudes = 24, int latitudes = 16);
  // Along Y: 2 m tall, 1 m wide.
  static MeshPtr Capsule(int longitudes = 24, int latitudes = 16);
  static MeshPtr Cylinder(int segments = 24);
  // A figure of boxes, 1.75 m tall, feet on the origin, facing +Z.
  static MeshPtr Humanoid();
  // A vehicle's two tracks in a 1 m cube: two boxes a quarter of its width along its left (-X) and
  // right sides, sub-mesh 0 the left one and 1 the right, so each track takes a material of its own.
  static MeshPtr TrackPair();
  // A primitive by name as content writes it ("Cube", "Plane", ...), or none.
  static MeshPtr ByName(std::string_view name);
};

}  // namespace platform
