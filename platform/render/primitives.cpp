#include "platform/render/primitives.h"

#include <string>
#include <utility>

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<std::uint32_t> indices;

  std::uint32_t Add(Vector3 p, Vector3 n, Vector2 uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
  }
  // Corners bottom-left, top-left, top-right, bottom-right as seen from the front: clockwise.
  void Quad(std::uint32_t bl, std::uint32_t tl, std::uint32_t tr, std::uint32_t br) {
    indices.insert(indices.end(), {bl, tl, tr, bl, tr, br});
  }
  // A face seen from the side its normal points to: `up` is up and cross(normal, up) is right.
  void Face(Vector3 centre, Vector3 normal, Vector3 up, float halfWidth, float halfHeight) {
    Vector3 u = glm::cross(normal, up) * halfWidth, v = up * halfHeight;
    std::uint32_t bl = Add(centre - u - v, normal, {0, 0});
    std::uint32_t tl = Add(centre - u + v, normal, {0, 1});
    std::uint32_t tr = Add(centre + u + v, normal, {1, 1});
    std::uint32_t br = Add(centre + u - v, normal, {1, 0});
    Quad(bl, tl, tr, br);
  }
  void Box(Vector3 centre, Vector3 size) {
    Vector3 h = size * 0.5f;
    Face(centre + Vector3(h.x, 0, 0), {1, 0, 0}, {0, 1, 0}, h.z, h.y);
    Face(centre - Vector3(h.x, 0, 0), {-1, 0, 0}, {0, 1, 0}, h.z, h.y);
    Face(centre + Vector3(0, 0, h.z), {0, 0, 1}, {0, 1, 0}, h.x, h.y);
    Face(centre - Vector3(0, 0, h.z), {0, 0, -1}, {0, 1, 0}, h.x, h.y);
    Face(centre + Vector3(0, h.y, 0), {0, 1, 0}, {0, 0, 1}, h.x, h.z);
    Face(centre - Vector3(0, h.y, 0), {0, -1, 0}, {0, 0, -1}, h.x, h.z);
  }
  // Quads over a (columns + 1) x (rows + 1) block of vertices added from `first`, row by row,
  // where a rising column index goes right and a rising row index goes down as seen from outside.
  void GridRowsDown(std::uint32_t first, int columns, int rows) {
    auto at = [&](int i, int j) { return first + static_cast<std::uint32_t>(j * (columns + 1) + i); };
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < columns; ++i) Quad(at(i, j + 1), at(i, j), at(i + 1, j), at(i + 1, j + 1));
    }
  }
  MeshPtr Build(std::string name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUvs(std::move(uvs));
    mesh->SetTriangles(std::move(indices));
    return mesh;
  }
};

// A ring of latitudes, each at (angle from the top, height offset): spheres and capsules.
MeshPtr LatitudeMesh(std::string name, int longitudes, const std::vector<std::pair<float, float>>& rows,
                     float height) {
  Builder b;
  const float r = 0.5f;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    auto [theta, offset] = rows[j];
    for (int i = 0; i <= longitudes; ++i) {
      float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(longitudes);
      Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      Vector3 p = n * r + Vector3(0, offset, 0);
      b.Add(p, n, {static_cast<float>(i) / static_cast<float>(longitudes), 0.5f + p.y / height});
    }
  }
  b.GridRowsDown(0, longitudes, static_cast<int>(rows.size()) - 1);
  return b.Build(std::move(name));
}

}  // namespace

MeshPtr Primitives::Cube() {
  Builder b;
  b.Box(Vector3(0), Vector3(1));
  return b.Build("Cube");
}

MeshPtr Primitives::Plane(int segments) {
  segments = std::max(segments, 1);
  Builder b;
  const float size = 10;
  // Rows run from far (+Z) to near, so a rising row goes down the screen seen from above.
  for (int j = 0; j <= segments; ++j) {
    for (int i = 0; i <= segments; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(segments);
      float v = 1 - static_cast<float>(j) / static_cast<float>(segments);
      b.Add({(u - 0.5f) * size, 0, (v - 0.5f) * size}, {0, 1, 0}, {u, v});
    }
  }
  b.GridRowsDown(0, segments, segments);
  return b.Build("Plane");
}

MeshPtr Primitives::Sphere(int longitudes, int latitudes) {
  longitudes = std::max(longitudes, 3);
  latitudes = std::max(latitudes, 2);
  std::vector<std::pair<float, float>> rows;
  for (int j = 0; j <= latitudes; ++j) rows.emplace_back(kPi * static_cast<float>(j) / static_cast<float>(latitudes), 0.0f);
  return LatitudeMesh("Sphere", longitudes, rows, 1);
}

MeshPtr Primitives::Capsule(int longitudes, int latitudes) {
  longitudes = std::max(longitudes, 3);
  const int half = std::max(latitudes / 2, 1);
  std::vector<std::pair<float, float>> rows;
  // The equator appears twice, once for each cap: the band between them is the straight side.
  for (int j = 0; j <= half; ++j) rows.emplace_back(0.5f * kPi * static_cast<float>(j) / static_cast<float>(half), 0.5f);
  for (int j = 0; j <= half; ++j)
    rows.emplace_back(0.5f * kPi * (1 + static_cast<float>(j) / static_cast<float>(half)), -0.5f);
  return LatitudeMesh("Capsule", longitudes, rows, 2);
}

MeshPtr Primitives::Cylinder(int segments) {
  segments = std::max(segments, 3);
  Builder b;
  const float r = 0.5f;
  auto ring = [&](int i) {
    float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    return Vector3(std::cos(phi), 0, std::sin(phi));
  };
  // Side: row 0 at the top, so a rising row goes down.
  for (float y : {1.0f, -1.0f}) {
    for (int i = 0; i <= segments; ++i) {
      b.Add(ring(i) * r + Vector3(0, y, 0), ring(i), {static_cast<float>(i) / static_cast<float>(segments), (y + 1) / 2});
    }
  }
  b.GridRowsDown(0, segments, 1);
  for (float y : {1.0f, -1.0f}) {
    Vector3 n(0, y, 0);
    std::uint32_t centre = b.Add(n, n, {0.5f, 0.5f});
    std::uint32_t first = static_cast<std::uint32_t>(b.positions.size());
    for (int i = 0; i < segments; ++i) {
      Vector3 d = ring(i);
      b.Add(d * r + n, n, {0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f});
    }
    for (int i = 0; i < segments; ++i) {
      std::uint32_t a = first + static_cast<std::uint32_t>(i);
      std::uint32_t c = first + static_cast<std::uint32_t>((i + 1) % segments);
      // The ring turns anticlockwise seen from above, so the top takes it backwards.
      if (y > 0) {
        b.indices.insert(b.indices.end(), {centre, c, a});
      } else {
        b.indices.insert(b.indices.end(), {centre, a, c});
      }
    }
  }
  return b.Build("Cylinder");
}

MeshPtr Primitives::Humanoid() {
  Builder b;
  b.Box({-0.12f, 0.4f, 0}, {0.2f, 0.8f, 0.25f});
  b.Box({0.12f, 0.4f, 0}, {0.2f, 0.8f, 0.25f});
  b.Box({0, 1.1f, 0}, {0.5f, 0.6f, 0.3f});
  b.Box({-0.33f, 1.1f, 0}, {0.15f, 0.6f, 0.2f});
  b.Box({0.33f, 1.1f, 0}, {0.15f, 0.6f, 0.2f});
  b.Box({0, 1.6f, 0}, {0.3f, 0.3f, 0.3f});
  return b.Build("Humanoid");
}

MeshPtr Primitives::TrackPair() {
  Builder b;
  const float width = 0.25f;
  std::vector<std::uint32_t> left;
  for (float side : {-1.0f, 1.0f}) {
    const Vector3 centre(side * (0.5f - width / 2), 0, 0);
    // The top, the bottom and both sides run their texture's v along Z, the way the track travels.
    b.Face(centre + Vector3(width / 2, 0, 0), {1, 0, 0}, {0, 0, 1}, 0.5f, 0.5f);
    b.Face(centre - Vector3(width / 2, 0, 0), {-1, 0, 0}, {0, 0, 1}, 0.5f, 0.5f);
    b.Face(centre + Vector3(0, 0.5f, 0), {0, 1, 0}, {0, 0, 1}, width / 2, 0.5f);
    b.Face(centre - Vector3(0, 0.5f, 0), {0, -1, 0}, {0, 0, 1}, width / 2, 0.5f);
    b.Face(centre + Vector3(0, 0, 0.5f), {0, 0, 1}, {0, 1, 0}, width / 2, 0.5f);
    b.Face(centre - Vector3(0, 0, 0.5f), {0, 0, -1}, {0, 1, 0}, width / 2, 0.5f);
    if (side < 0) left = std::exchange(b.indices, {});
  }
  std::vector<std::uint32_t> right = std::exchange(b.indices, {});
  MeshPtr mesh = b.Build("TrackPair");
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles(std::move(left), 0);
  mesh->SetTriangles(std::move(right), 1);
  return mesh;
}

MeshPtr Primitives::ByName(std::string_view name) {
  if (name == "Cube") return Cube();
  if (name == "Plane") return Plane();
  if (name == "Sphere") return Sphere();
  if (name == "Capsule") return Capsule();
  if (name == "Cylinder") return Cylinder();
  if (name == "Humanoid") return Humanoid();
  if (name == "TrackPair") return TrackPair();
  return nullptr;
}

}  // namespace platform
