/*
 * Turns the physics colliders of a world into triangles and hands them to a visitor, one call per
 * collider. ForEachGeometry clears a shared buffer, AddShape fills it according to the collider's
 * concrete type, and a collider that yields no triangles is skipped. Layer, trigger flag and
 * active state are passed along rather than filtered on, so the choice of what to bake stays with
 * the visitor.
 */
#include "platform/nav/collider_geometry_source.h"

#include <algorithm>

#include "platform/nav/collider_triangles.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/sphere_collider.h"

namespace platform {
namespace {

// A capsule's radius, straight part and axis under the object's scale, as the physics builds it.
void AddCapsule(const CapsuleCollider& capsule, Vector3 center, Quaternion rotation, Vector3 scale,
                ColliderTriangles& out) {
  // A direction outside 0 to 2 counts as y.
  const int axis = capsule.direction < 0 || capsule.direction > 2 ? 1 : capsule.direction;
  const Vector3 s = glm::abs(scale);
  const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  const float radius = std::abs(capsule.radius) * across;
  // The height includes both round ends. Radius 1 and height 5 along y under scale (1.5, 1.6, 1.5)
  // give a radius of 1.5 and a straight part of 5 * 1.6 - 3 = 5. A height below two radii leaves
  // 0, a plain sphere.
  const float straight = std::max(std::abs(capsule.height) * s[axis] - 2 * radius, 0.0f);
  out.AddCapsule(center, rotation, radius, straight, axis);
}

void AddMesh(const MeshCollider& mesh, Vector3 position, Quaternion rotation, Vector3 scale, ColliderTriangles& out) {
  if (mesh.Indices().empty()) return;
  if (!mesh.convex) {
    out.AddMesh(mesh.Vertices(), mesh.Indices(), position, rotation, scale);
    return;
  }
  // A hull is built from points alone, so the mesh's indices and winding do not matter. AddHull
  // takes no scale, so the points are scaled first.
  std::vector<Vector3> scaled;
  scaled.reserve(mesh.Vertices().size());
  for (Vector3 v : mesh.Vertices()) scaled.push_back(v * scale);
  out.AddHull(scaled, position, rotation);
}

void AddShape(const Collider& collider, ColliderTriangles& out) {
  const Transform& t = collider.transform();
  const Vector3 scale = t.LossyScale();
  const Quaternion rotation = t.Rotation();
  // The offset is given the scale but not the rotation, so it is turned here before it is added to
  // the position.
  const Vector3 center = t.Position() + rotation * collider.Offset(scale);
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    // AddBox takes half sizes; abs keeps them positive under a mirroring scale.
    out.AddBox(center, rotation, glm::abs(box->size.Get() * scale) * 0.5f);
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    const Vector3 s = glm::abs(scale);
    // A sphere turns freely; upright, its pole makes the widest walkable top.
    out.AddCapsule(center, Identity(), std::abs(sphere->radius.Get()) * std::max({s.x, s.y, s.z}), 0, 1);
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    AddCapsule(*capsule, center, rotation, scale, out);
  } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
    AddMesh(*mesh, center, rotation, scale, out);
  }
}

}  // namespace

void ColliderGeometrySource::ForEachGeometry(const std::function<void(const NavGeometry&)>& visit) const {
  ColliderTriangles triangles;
  for (const Collider* collider : world_.FindObjectsOfType<Collider>(true)) {
    // Without this, a collider's triangles would be reported again under the next one.
    triangles.Clear();
    AddShape(*collider, triangles);
    if (triangles.indices.empty()) continue;
    visit(NavGeometry{&collider->transform(), collider->gameObject().Layer(), collider->isTrigger,
                      collider->IsActiveAndEnabled(), triangles.vertices, triangles.indices});
  }
}

}  // namespace platform
